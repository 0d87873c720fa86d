/*
 * Carries out commands that other programs leave in files. ProcessInstantFile takes one command
 * word from Instant.txt, removes the text it has read and only then acts on the word. The word for
 * the cache starts a copy of this program, and ManageCache runs the listed instructions first,
 * then the programs left in the folder, and last a requested reboot. Named mutexes keep the cache
 * run and the clean-up to one instance each, and instant_file_time in the shared state tells a
 * handled Instant.txt from a new one.
 */
#include "supervisor/cache_manager.h"

#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "platform/named_mutex.h"
#include "supervisor/clock_source.h"
#include "supervisor/file_helpers.h"
#include "supervisor/player_control.h"
#include "supervisor/settings.h"
#include "supervisor/supervisor_state.h"
#include "supervisor/text_helpers.h"

namespace pv5bg {
namespace {

const char* const kExecuteAndDelete = "execute and delete,";
// The length of the text above with its comma: 7 + 1 + 3 + 1 + 6 + 1. The two must change
// together, or lines are no longer recognised.
constexpr size_t kExecuteLength = 19;

// Lines of a text file as text-mode reading gives them (no CR before the LF).
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final line feed adds no empty last line, while empty lines in between are kept:
  // "a\r\n\r\nb\n" gives "a", "" and "b".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool ReadText(const std::string& path, std::string& out) {
  std::vector<uint8_t> bytes;
  if (!pf::ReadWholeFile(path, bytes)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

// Removes the text that was read from the front of the file, keeping what
// another program appended since.
void EmptyWhatWasRead(const std::string& path, const std::string& read) {
  // An empty text would match any content, and the file would be written back unchanged with a new
  // write time.
  if (read.empty()) return;
  std::string now;
  if (!ReadText(path, now)) return;
  if (now.compare(0, read.size(), read) != 0) return;  // rewritten since: a new command for the next tick
  // The comparison above also fails when the file is now shorter than what was read, so this never
  // starts past the end. If a second "Message=" line was appended meanwhile, exactly that line
  // stays.
  const std::string rest = now.substr(read.size());
  pf::WriteWholeFile(path, rest.data(), rest.size());
}

enum class Word { None, Reboot, Start, Reinstall, ManageCache };

// The word must match exactly, with its case; any text behind it makes it unknown. Both start
// words lead to the same action.
Word WordOf(const std::string& word) {
  if (word == "@REBOOT_MACHINE") return Word::Reboot;
  if (word == "@START_PV5" || word == "@RESTART_PV5") return Word::Start;
  if (word == "@REINSTALL_PV5") return Word::Reinstall;
  if (word == "@MANAGE_CACHE") return Word::ManageCache;
  return Word::None;
}

void CarryOut(Word word) {
  SupervisorLog& log = State().log;
  switch (word) {
    case Word::Reboot:
      // Logged before the action, since a line written after the reboot call might never reach the
      // log.
      log.Line("A reboot machine command has been received.  The machine will be rebooted now.  (" +
               FormatLogStamp(GetLocalNow()) + ")...............");
      RebootMachine();
      break;
    case Word::Reinstall:
      log.Event("A reinstall PV software command has been received.  The software will be reinstalled now.  (");
      ReinstallPlayer();
      break;
    case Word::Start:
      log.Event("A command to start the PV software has been received.  The software will be executed now.  (");
      StartPlayer();
      break;
    case Word::ManageCache:
      log.Event(
          "A command to manage further commands and files in the cache has been received.  The cache will be "
          "managed now.  (");
      LaunchCacheManager();
      break;
    case Word::None:
      break;
  }
}

// Runs a program of the cache folder and waits for it to end.
void RunAndWait(const std::string& cache, const std::string& name, const std::string& arguments, bool& started) {
  pf::StartedProcess program;
  started = System().StartProcess(cache + "\\" + name, arguments, cache, program);
  if (!started) return;
  // Waits without a time limit. Windows does not delete the image of a running program, so the
  // callers' RemoveFile needs the program to have ended.
  while (!System().HasEnded(program.process, 100)) {
  }
  System().CloseHandle(program.process);
  System().CloseHandle(program.thread);
}

// The instructions step; true when a "reboot machine" line was read.
bool RunInstructions(const std::string& cache, int& count) {
  const std::string path = cache + "\\Instructions.txt";
  std::string text;
  if (!pf::FileExists(path) || !ReadText(path, text)) return false;
  // Reached only when there are instructions to read; a run without the file skips this wait and
  // closes no backend windows here.
  WaitForBackendExit();
  CloseBackendWindows();
  bool reboot = false;
  for (const std::string& line : SplitLines(text)) {
    const std::string lower = ToLowerCopy(line);
    CacheInstruction instruction;
    if (ParseExecuteAndDelete(lower, instruction)) {
      if (instruction.name.empty()) continue;
      if (!IsBareFileName(instruction.name)) {
        State().log.Event("The cache instruction names \"" + instruction.name +
                          "\", which is no file of the cache folder.  It is ignored.  (");
        continue;
      }
      bool started = false;
      RunAndWait(cache, instruction.name, instruction.arguments, started);
      // One attempt uses up an instruction: the file goes even when the program did not start,
      // whereas the loop in ManageCache keeps it for a later run.
      pf::RemoveFile(cache + "\\" + instruction.name);
      ++count;
    } else if (lower.size() >= 14 && lower.compare(0, 14, "reboot machine") == 0) {
      reboot = true;
      break;
    }
  }
  // Removed before the caller reboots; otherwise the same instructions, reboot included, would be
  // met again after the restart.
  pf::RemoveFile(path);
  return reboot;
}

}  // namespace

// The name is appended to the cache folder and the result is both run and deleted, so it must not
// lead elsewhere: "setup.exe" passes, while "sub\setup.exe", "c:setup.exe" and ".." do not.
bool IsBareFileName(const std::string& name) {
  return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

// The line execute and delete, "my tool.exe", /s gives the name my tool.exe and the arguments "
// /s" with their leading blank. As the line arrives lower-cased, the arguments are lower-case too.
// True with an empty name means an instruction that has nothing to run.
bool ParseExecuteAndDelete(const std::string& lower_line, CacheInstruction& out) {
  out = CacheInstruction();
  if (lower_line.size() < kExecuteLength || lower_line.compare(0, kExecuteLength, kExecuteAndDelete) != 0) {
    return false;
  }
  const size_t quote = lower_line.find('"', kExecuteLength);
  // A quote opens the name only when nothing but blanks stands before it. In setup.exe, "a b" the
  // quote belongs to the arguments, and the name ends at the comma.
  if (quote != std::string::npos && TrimBlanks(lower_line.substr(kExecuteLength, quote - kExecuteLength)).empty()) {
    const size_t closing = lower_line.find('"', quote + 1);
    if (closing == std::string::npos) return true;  // no closing quote: no name
    out.name = TrimBlanks(lower_line.substr(quote + 1, closing - quote - 1));
    // The search begins at the closing quote, so a comma inside the quotes stays part of the name.
    const size_t comma = lower_line.find(',', closing);
    if (comma != std::string::npos && comma + 1 < lower_line.size()) out.arguments = lower_line.substr(comma + 1);
    return true;
  }
  const size_t comma = lower_line.find(',', kExecuteLength);
  if (comma == std::string::npos) {
    out.name = TrimBlanks(lower_line.substr(kExecuteLength));
    return true;
  }
  out.name = TrimBlanks(lower_line.substr(kExecuteLength, comma - kExecuteLength));
  if (comma + 1 < lower_line.size()) out.arguments = lower_line.substr(comma + 1);
  return true;
}

void ProcessInstantFile() {
  SupervisorState& s = State();
  const std::string path = GetSettingsFolder() + "\\Instant.txt";
  FileTime written = 0;
  if (!pf::FileExists(path) || !GetLastWriteTime(path, written)) return;
  // Any different time counts as new, even an older one, as when a file with an old date is copied
  // in.
  if (written == s.instant_file_time) return;
  std::string text;
  if (!ReadText(path, text)) return;

  Word taken = Word::None;
  for (const std::string& raw : SplitLines(text)) {
    const std::string line = TrimBlanks(raw);
    if (line.size() < 8 || line.compare(0, 8, "Message=") != 0) continue;
    const std::string word = line.substr(8);
    if (word.empty()) continue;
    // Remembered for an unknown word as well; the search then goes on to the next line until a
    // known word is found.
    s.instant_file_time = written;
    taken = WordOf(word);
    if (taken != Word::None) break;
  }
  // Must come before the action: a reboot word still in the file could be met again after the
  // restart. The write also changes the file's time, so the next tick reads it once more and finds
  // an appended command, or no word at all.
  EmptyWhatWasRead(path, text);
  CarryOut(taken);
}

void LaunchCacheManager() {
  std::string folder, name;
  GetOwnModulePath(folder, name);
  // The file name keeps its extension: App.exe is copied to "App.exe - Temp.exe".
  const std::string copy = folder + "\\" + name + " - Temp.exe";
  pf::CopyFileTo(folder + "\\" + name, copy, true);
  pf::StartedProcess manager;
  if (!System().StartProcess(copy, "\"" + name + "\" /mc", folder, manager)) return;
  // The manager is not waited for. Closing the handles does not end it, but keeping them would
  // leak two per launch.
  System().CloseHandle(manager.process);
  System().CloseHandle(manager.thread);
}

int ManageCache() {
  pf::NamedMutex guard;
  bool existed = false;
  // A mutex that is already there means that another run is working on the folder, so this one
  // leaves with 0.
  if (!guard.Create("PV5 - Cache Management", existed) || existed) return 0;
  const std::string cache = GetApplicationFolder() + "\\Cache";
  int count = 0;
  const bool reboot = RunInstructions(cache, count);
  // The programs run before a requested reboot takes the machine down.
  for (const std::string& name : pf::ListFolder(cache, "*.exe")) {
    bool started = false;
    RunAndWait(cache, name, "", started);
    if (!started) break;  // the rest waits for a later run
    pf::RemoveFile(cache + "\\" + name);
    ++count;
  }
  if (reboot) RebootMachine();
  return count;
}

int CleanupVideoInFiles() {
  pf::NamedMutex guard;
  bool existed = false;
  if (!guard.Create("PV - FilesCleanup Management", existed) || existed) return 0;
  const std::string folder = GetApplicationFolder();
  int count = 0;
  for (const std::string& name : pf::ListFolder(folder, "*.VideoIn")) {
    // Only files that were really deleted count; one that could not be removed is met again by a
    // later call.
    if (pf::RemoveFile(folder + "\\" + name)) ++count;
  }
  return count;
}

}  // namespace pv5bg
