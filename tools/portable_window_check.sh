#!/usr/bin/env bash
# The window's code (src/ui, src/app) must stay portable to Windows: it asks
# the platform layer (src/platform) for every system service and includes no
# POSIX header and calls no POSIX function itself. Prints each offending line
# and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
headers='unistd|fcntl|poll|spawn|dirent|pwd|grp|termios|dlfcn|pthread|signal|pty|libgen|fnmatch|glob|syslog|sys/[a-z_]+|netinet/[a-z_]+|arpa/[a-z_]+'
calls='open|openat|close|read|write|pread|pwrite|stat|lstat|fstat|fstatat|fork|vfork|execv|execvp|execl|kill|killpg|getpid|getppid|unlink|unlinkat|rmdir|mkdir|access|faccessat|realpath|readlink|symlink|link|rename|pipe|pipe2|dup|dup2|isatty|waitpid|wait|chmod|fchmod|chown|getuid|geteuid|getgid|poll|select|setenv|unsetenv|mkstemp|mkdtemp|mkfifo|flock|fsync|ftruncate|sigaction|raise|alarm|sleep|usleep|popen|pclose|posix_spawn|opendir|readdir|closedir|getcwd|chdir|localtime_r|gmtime_r|strerror_r'
found=0
while IFS= read -r line; do
  echo "$line"
  found=1
done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($headers)\.h>" src/ui src/app || true
         grep -rnE "(^|[^A-Za-z0-9_.>:])(::)?($calls)[[:space:]]*\(" src/ui src/app |
           grep -vE "//.*($calls)|\"[^\"]*($calls)[^\"]*\"|(\.|->|::[A-Za-z_]+::)($calls)\(" |
           grep -E "::($calls)[[:space:]]*\(" || true)
if [ "$found" -ne 0 ]; then
  echo "The window's code calls the system itself: ask src/platform instead (it has a Windows side)." >&2
  exit 1
fi
echo "src/ui and src/app: no POSIX header or call"
