#pragma once
#include <cstddef>
#include <cstdint>

// What the person running the installer sees and answers, as the layers
// below the shell need it. Exactly one face is installed for the process (the
// shell's front end: the Windows dialogs, the terminal, or the headless run);
// every message line, prompt and progress step goes through it. The base
// class answers as a run without anyone watching: English texts to the
// diagnostic output, no password, existing files kept, no other volume, no
// retry, always running.
enum class ReplaceAnswer : char {
  replace = 'Y',  // replace the existing file
  keep = 'N',     // keep it, skip the archived one
  rename = 'R',   // extract under the new name now in the name buffer
  cancel = 'C',   // stop the installation (the run state is then 1)
};

class UserFace {
 public:
  constexpr UserFace() = default;

  // An error line of message id with one optional text argument: nothing
  // while the run is not running (run_state not 0) or when the id has no
  // text; counted as an error.
  virtual void report_error(int message_id, const char* arg);
  // The same without the running test ("Not enough memory", a refused
  // password).
  virtual void show_error_line(int message_id, const char* arg);
  // A plain line such as "Extracting from %s" at a volume change.
  virtual void show_message(int message_id, const char* arg);
  // One line per file, "Extracting %s" or "Skipping %s"; false once the user
  // has cancelled.
  virtual bool report_file_progress(const char* name, bool skipping);
  // The data path's progress: done out of total bytes of the archive.
  virtual void set_progress(int64_t total, int64_t done);
  // Lets a window stay alive during long work: handles one waiting event.
  virtual void pump_one_message() {}
  // 0 running, 1 cancelled by the user, 2 closing.
  virtual int run_state() { return 0; }

  // The password for name (a file, or the archive for its encrypted
  // headers) into out, size bytes; false when cancelled or nobody can answer.
  virtual bool ask_password(const char* name, char* out, size_t size);
  // The next volume, whose name (size bytes) the user may change; false
  // when cancelled or nobody can supply it.
  virtual bool ask_next_volume(char* name, size_t size);
  // About replacing the existing file name (name_size bytes, overwritten by
  // a rename) with an archived one of size bytes and DOS time dos_time.
  virtual ReplaceAnswer ask_replace(char* name, size_t name_size, int64_t size, uint32_t dos_time);
  // A write failed: true for Retry.
  virtual bool ask_write_retry(const char* name);

  // A fatal error is ending the process: the face shows its end state and
  // waits for the user as it must, and removes a temporary folder.
  virtual void wait_after_fatal_error() {}

 protected:
  // Faces are never deleted through this class; a trivial destructor keeps
  // the process's faces free of exit-time code.
  ~UserFace() = default;
};

// The installed face; the base class until a front end is installed.
UserFace& user_face();
// Installs face (not owned; it must outlive its use), or the base class
// again with null.
void set_user_face(UserFace* face);
