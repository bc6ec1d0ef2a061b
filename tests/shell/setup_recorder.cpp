// A stand-in for an installer's setup program: writes the arguments it was
// given and the "sfxname" environment variable to recorded.txt in its
// current folder, one per line ("arg:" or "sfxname:" first), after a short
// pause, so that a caller that did not wait finds nothing yet.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::FILE* out = std::fopen("recorded.tmp", "wb");
  if (!out) return 1;
  for (int i = 1; i < argc; i++) std::fprintf(out, "arg:%s\n", argv[i]);
  const char* sfxname = std::getenv("sfxname");
  std::fprintf(out, "sfxname:%s\n", sfxname ? sfxname : "(none)");
  std::fclose(out);
  return std::rename("recorded.tmp", "recorded.txt") == 0 ? 0 : 1;
}
