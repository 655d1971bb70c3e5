#!/bin/sh
# A print filter that passes the job on unchanged: the scheduler gives the
# spooled file as the sixth argument, or the job on standard input.
if [ -n "$6" ]; then
  exec cat -- "$6"
fi
exec cat
