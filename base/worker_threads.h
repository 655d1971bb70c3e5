// The threads of a run on several threads, each with a piece of memory of
// its own; stopped and joined before the one thread goes on alone.
#ifndef TERVIX_BASE_WORKER_THREADS_H_
#define TERVIX_BASE_WORKER_THREADS_H_

#include <cstddef>
#include <memory>
#include <new>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

namespace tervix {

class WorkerThreads {
 public:
  // Up to `count` threads, each given `pieceBytes` of memory.
  WorkerThreads(std::size_t count, std::size_t pieceBytes)
      : pieceBytes_(pieceBytes), pieces_(count) {}
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  ~WorkerThreads() { stop(); }

  // Starts the threads, each running work(stop token, its piece), as many
  // as threads and memory allow; gives how many.
  template <class Work>
  std::size_t start(const Work& work) {
    for (std::unique_ptr<char[]>& piece : pieces_) {
      piece.reset(new (std::nothrow) char[pieceBytes_]);
      if (!piece) break;
      try {
        threads_.emplace_back(work, piece.get());
      } catch (const std::system_error&) {
        break;  // a thread that cannot be had: the run goes on with fewer
      } catch (const std::bad_alloc&) {
        break;  // nor the memory to start one
      }
    }
    return threads_.size();
  }

  // Asks every thread to stop and joins them.
  void stop() {
    for (std::jthread& thread : threads_) thread.request_stop();
    threads_.clear();
  }

 private:
  std::size_t pieceBytes_;
  std::vector<std::unique_ptr<char[]>> pieces_;
  std::vector<std::jthread> threads_;
};

}  // namespace tervix

#endif  // TERVIX_BASE_WORKER_THREADS_H_
