// Processes on Linux: fork and exec, waitpid for exit codes, /proc for the
// probes. Handles index an in-process table.
#include "platform/process.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/files.h"

namespace pf {
namespace {

// What a handle refers to. A thread handle carries its process's pid; the flag only keeps one kind
// from being accepted where the other is expected.
struct Entry {
  pid_t pid = 0;
  bool thread = false;
};

// The end state is cached here because waitpid hands out a child's status only once, while several
// handles may ask for it repeatedly.
struct Child {
  bool ended = false;
  uint32_t code = 0;
  bool terminated = false;
  uint32_t terminate_code = 0;
};

// The lock guards all the other members. The helpers that take a Table& do not lock; their callers
// must already hold it.
struct Table {
  std::mutex lock;
  std::map<ProcessHandle, Entry> handles;
  std::map<pid_t, Child> children;
  ProcessHandle next = 0x1000;
};

Table& TheTable() {
  static Table table;
  return table;
}

ProcessHandle AddHandle(Table& table, pid_t pid, bool thread) {
  const ProcessHandle handle = table.next;
  table.next += 4;
  table.handles[handle] = Entry{pid, thread};
  return handle;
}

// The pointer is good only while the lock is held, since closing the handle erases the entry it
// points to.
const Entry* FindEntry(Table& table, ProcessHandle handle) {
  auto found = table.handles.find(handle);
  return found == table.handles.end() ? nullptr : &found->second;
}

// Brings the child's state up to date without blocking.
void Reap(Table& table, pid_t pid) {
  auto found = table.children.find(pid);
  if (found == table.children.end() || found->second.ended) return;
  int status = 0;
  // WNOHANG yields 0 for a running child, so the lock is never held through a wait; the child then
  // simply stays marked as running.
  if (waitpid(pid, &status, WNOHANG) != pid) return;
  Child& child = found->second;
  child.ended = true;
  // A code requested through TerminateWithCode wins, because the real status would only show the
  // SIGKILL.
  if (child.terminated) {
    child.code = child.terminate_code;
  } else if (WIFEXITED(status)) {
    child.code = static_cast<uint32_t>(WEXITSTATUS(status));
  } else {
    // Death by signal is turned into a high error-style code: SIGSEGV (11) gives 0xC000000B.
    child.code = 0xC0000000u | static_cast<uint32_t>(WTERMSIG(status));
  }
}

// Whether `pid` has ended; the exit code is known only for our children.
bool Ended(Table& table, pid_t pid, uint32_t& code) {
  // Children must go through waitpid: one that has ended but is not yet reaped still answers the
  // kill probe below as if alive.
  auto found = table.children.find(pid);
  if (found != table.children.end()) {
    Reap(table, pid);
    code = found->second.ended ? found->second.code : kStillActive;
    return found->second.ended;
  }
  // Signal 0 delivers nothing and only probes the pid. This branch serves pids not started here,
  // such as our own from ShareOwnHandlesWith.
  const bool gone = kill(pid, 0) != 0;
  code = gone ? 0 : kStillActive;
  return gone;
}

// Windows command-line words: blanks separate, double quotes group.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  // Marks that a word has begun, even an empty one: the line a "b c" "" gives three words, the
  // last of them empty.
  bool any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

std::string ProcFile(pid_t pid, const char* name) { return "/proc/" + std::to_string(pid) + "/" + name; }

}  // namespace

bool StartProcess(const std::string& program, const std::string& command_line, const std::string& folder,
                  StartedProcess& out) {
  const std::string host_program = HostPath(program);
  const std::string host_folder = folder.empty() ? std::string() : HostPath(folder);
  // Checked before the fork, because a later failure in the child can no longer make this call
  // return false; it only shows up as exit code 127.
  if (access(host_program.c_str(), X_OK) != 0) return false;
  if (!host_folder.empty() && access(host_folder.c_str(), X_OK) != 0) return false;
  std::vector<std::string> words = SplitCommandLine(command_line);
  if (words.empty()) words.push_back(host_program);
  std::vector<char*> argv;
  // The pointers lead into the strings of `words`, which must stay unchanged until execv. Building
  // them before the fork also spares the child any allocation.
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  Table& table = TheTable();
  // Held across the fork so that no other thread sees the table before the new child is recorded.
  // The child inherits a locked copy, so it must not touch the table.
  std::lock_guard<std::mutex> guard(table.lock);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (!host_folder.empty() && chdir(host_folder.c_str()) != 0) _exit(127);
    execv(host_program.c_str(), argv.data());
    // _exit rather than exit: the child must not run the parent's exit handlers or flush its
    // copied stdio buffers.
    _exit(127);
  }
  table.children[pid] = Child{};
  out.process = AddHandle(table, pid, false);
  out.thread = AddHandle(table, pid, true);
  out.process_id = static_cast<uint32_t>(pid);
  out.thread_id = static_cast<uint32_t>(pid);
  return true;
}

bool CloseProcessHandle(ProcessHandle handle) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  // Only the handle is forgotten. The process runs on, and its entry in `children` stays for the
  // handles that remain.
  return table.handles.erase(handle) == 1;
}

bool GetProcessExitCode(ProcessHandle process, uint32_t& code) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  const Entry* entry = FindEntry(table, process);
  if (!entry || entry->thread) return false;
  // The result is ignored on purpose: a running process is a success too, with kStillActive as its
  // code.
  Ended(table, entry->pid, code);
  return true;
}

bool GetThreadExitCode(ProcessHandle thread, uint32_t& code) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  const Entry* entry = FindEntry(table, thread);
  if (!entry || !entry->thread) return false;
  Ended(table, entry->pid, code);
  return true;
}

bool WaitForEnd(ProcessHandle handle, uint32_t ms) {
  // Polls in 5 ms steps and drops the lock while sleeping, so other threads can use the table.
  // With ms = 0 it checks once; with ms = 12 it checks at 0, 5, 10 and 15 and then gives up.
  for (uint32_t waited = 0;; waited += 5) {
    {
      Table& table = TheTable();
      std::lock_guard<std::mutex> guard(table.lock);
      const Entry* entry = FindEntry(table, handle);
      // Looked up afresh on each round, so a handle closed during the wait ends it with false, the
      // same answer as a time-out.
      if (!entry) return false;
      uint32_t code = 0;
      if (Ended(table, entry->pid, code)) return true;
    }
    if (waited >= ms) return false;
    const timespec pause{0, 5 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

bool TerminateWithCode(ProcessHandle process, uint32_t code) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  const Entry* entry = FindEntry(table, process);
  if (!entry || entry->thread) return false;
  auto child = table.children.find(entry->pid);
  if (child != table.children.end()) {
    if (child->second.ended) return false;
    // Noted because SIGKILL cannot carry an exit code; Reap later reports this one instead.
    child->second.terminated = true;
    child->second.terminate_code = code;
  }
  return kill(entry->pid, SIGKILL) == 0;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

uint32_t ProcessIdOfHandle(ProcessHandle process) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  const Entry* entry = FindEntry(table, process);
  // 0 stands for an unknown handle or one of the wrong kind; GetHandleCount and GetMemoryCounters
  // rely on that to fail.
  return entry && !entry->thread ? static_cast<uint32_t>(entry->pid) : 0;
}

uint32_t ProcessIdOfThreadHandle(ProcessHandle thread) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  const Entry* entry = FindEntry(table, thread);
  return entry && entry->thread ? static_cast<uint32_t>(entry->pid) : 0;
}

std::vector<uint32_t> FindProcessesByImageName(const std::string& image_name) {
  std::vector<uint32_t> ids;
  DIR* proc = opendir("/proc");
  if (!proc) return ids;
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
  };
  const std::string wanted = lower(image_name);
  while (dirent* item = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(item->d_name, &end, 10);
    // Skips entries of /proc that are not processes, such as "self": the whole name must be a
    // positive number.
    if (pid <= 0 || *end != '\0') continue;
    char target[4096];
    // readlink adds no terminator, hence the spare byte. Processes whose link cannot be read are
    // passed over.
    const ssize_t length = readlink(ProcFile(static_cast<pid_t>(pid), "exe").c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    target[length] = '\0';
    std::string name(target);
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (lower(name) == wanted) ids.push_back(static_cast<uint32_t>(pid));
  }
  closedir(proc);
  return ids;
}

bool GetHandleCount(ProcessHandle process, uint32_t& count) {
  // Takes and releases the table lock itself, so this must not be called with the lock held; /proc
  // is then read without it.
  const uint32_t pid = ProcessIdOfHandle(process);
  if (!pid) return false;
  DIR* fds = opendir(ProcFile(static_cast<pid_t>(pid), "fd").c_str());
  if (!fds) return false;
  uint32_t n = 0;
  while (dirent* item = readdir(fds)) {
    if (item->d_name[0] != '.') ++n;
  }
  closedir(fds);
  count = n;
  return true;
}

bool GetMemoryCounters(ProcessHandle process, MemoryCounters& out) {
  const uint32_t pid = ProcessIdOfHandle(process);
  if (!pid) return false;
  std::ifstream status(ProcFile(static_cast<pid_t>(pid), "status"));
  if (!status) return false;
  // Working set: resident size; page file: private data; the kernel's page
  // tables stand in for the paged pool.
  MemoryCounters counters;
  // Becomes true only once a resident size is seen. Without one the call fails and `out` is left
  // untouched.
  bool any = false;
  for (std::string line; std::getline(status, line);) {
    std::istringstream fields(line);
    std::string name;
    uint64_t kb = 0;
    fields >> name >> kb;
    if (name == "VmRSS:") {
      // The kernel reports kilobytes: 2048 becomes 2097152 bytes.
      counters.working_set = kb * 1024;
      any = true;
    }
    if (name == "VmData:") counters.pagefile = kb * 1024;
    if (name == "VmPTE:") counters.paged_pool = kb * 1024;
  }
  if (!any) return false;
  out = counters;
  return true;
}

bool ShellOpenMinimized(const std::string& path) {
  StartedProcess started;
  if (!StartProcess(path, PathFileName(path), "", started)) return false;
  CloseProcessHandle(started.process);
  CloseProcessHandle(started.thread);
  return true;
}

// Adds handles for the calling process to its own table; the target id plays no part. As our own
// pid is not among the children, exit-code queries on them report kStillActive.
bool ShareOwnHandlesWith(uint32_t, ProcessHandle& process, ProcessHandle& thread) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  process = AddHandle(table, getpid(), false);
  thread = AddHandle(table, getpid(), true);
  return true;
}

}  // namespace pf
