#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/atomic_file.h"
#include "platform/fd_stream.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  // A build interrupted from the terminal leaves no temporary file behind.
  vornel::RemoveTemporaryFilesOnSignals();
  const std::vector<std::string> args = vornel::ProgramArguments(argc, argv);
  vornel::FdStreamBuf outBuffer(vornel::kStdoutFd);
  vornel::FdStreamBuf errBuffer(vornel::kStderrFd);
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  const int code = vornel::RunCli(args, out, err);
  out.flush();
  err.flush();
  // Output that could not be written (a full disk, a closed pipe) is a
  // failure, said on the other stream where that one still works.
  for (auto [failed, other] : {std::pair{&outBuffer, &err}, std::pair{&errBuffer, &out}}) {
    if (failed->Error() == 0) continue;
    *other << "vornel: cannot write output: " << std::strerror(failed->Error()) << '\n';
    other->flush();
    return 1;
  }
  return code;
}
