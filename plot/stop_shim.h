// Stand-in, until the stop lives on the ground floor, for the names the plot
// program uses to get a stop of the reader back as a value: Failure,
// Stopped, and the scoped StopAsValue. Only this file knows how today's stop
// reaches its end; delete it when base/failure.h and base/stop.h arrive.
#ifndef TERVIX_PLOT_STOP_SHIM_H_
#define TERVIX_PLOT_STOP_SHIM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/failure.h"
#include "platform/platform.h"

namespace tervix {

// A stop: what failed and where in the program.
struct Failure {
  FailureKind kind;
  FailureSite site;
};

// The one exception: thrown by the stop while a StopAsValue is in scope and
// caught at one boundary of the program, where it becomes a value.
struct Stopped {
  Failure failure;
};

// While it lives, a stop of the current thread throws Stopped instead of
// ending the program. Today's stop ends through the platform it was given,
// so the guard gives it one whose end throws.
class StopAsValue {
 public:
  StopAsValue() {
    setFailurePlatform(&platform_);
    setFailureFiles(nullptr, nullptr);
  }
  StopAsValue(const StopAsValue&) = delete;
  StopAsValue& operator=(const StopAsValue&) = delete;
  ~StopAsValue() {
    setFailureFiles(nullptr, nullptr);
    setFailurePlatform(nullptr);
  }

 private:
  // Today's stop tells its kind and site only as console text: the report
  // that failureReport makes is matched here and nowhere else.
  class ThrowingPlatform : public Platform {
   public:
    OpenResult openForReading(std::string_view) override {
      return {-1, FailureKind::DEVICE_IO_ERROR};
    }
    OpenResult openForWriting(std::string_view, FileHandle) override {
      return {-1, FailureKind::DEVICE_IO_ERROR};
    }
    OpenResult openPrinter() override {
      return {-1, FailureKind::DEVICE_UNAVAILABLE};
    }
    ReadResult readBytes(FileHandle, char*, std::size_t) override {
      return {0, FailureKind::DEVICE_IO_ERROR};
    }
    WriteResult writeBytes(FileHandle, const char*, std::size_t) override {
      return {0, FailureKind::DEVICE_IO_ERROR};
    }
    std::optional<FailureKind> close(FileHandle) override {
      return std::nullopt;
    }
    void writeConsole(std::string_view text) override {
      if (!report_) report_.emplace(text);
    }
    bool isConsoleWatched() override { return false; }
    void waitForKey() override {}
    [[noreturn]] void endProgram(int) override {
      std::string report = report_.value_or("");
      report_.reset();
      throw Stopped{failureOf(report)};
    }

   private:
    static Failure failureOf(std::string_view report) {
      for (int k = 0; k <= static_cast<int>(FailureKind::DEVICE_IO_ERROR);
           ++k) {
        auto kind = static_cast<FailureKind>(k);
        std::string start = "\r\n" + std::string(messageText(kind)) + " in ";
        if (!report.starts_with(start)) continue;
        std::size_t at = report.find(" at address ");
        FailureSite site{0, 0};
        if (at != std::string_view::npos && report.size() >= at + 21) {
          site = {hex(report.substr(at + 12, 4)),
                  hex(report.substr(at + 17, 4))};
        }
        if (failureReport(kind, site) == report) return {kind, site};
      }
      return {FailureKind::DEVICE_IO_ERROR, {0, 0}};
    }
    static std::uint16_t hex(std::string_view digits) {
      std::uint16_t value = 0;
      for (char c : digits) {
        int digit = c >= 'A' ? c - 'A' + 10 : c - '0';
        value = static_cast<std::uint16_t>(value * 16 + digit);
      }
      return value;
    }
    std::optional<std::string> report_;
  };

  ThrowingPlatform platform_;
};

}  // namespace tervix

#endif  // TERVIX_PLOT_STOP_SHIM_H_
