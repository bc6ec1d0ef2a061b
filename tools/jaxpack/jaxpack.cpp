// jaxpack: builds Jax archives and joins module, catalogue and archive into
// an installer. The archive writer arrives with the archive format; for now
// the tool only knows its usage.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help")) {
    std::printf("usage: jaxpack <command> [switches] <archive> [files...]\n");
    return argc < 2 ? 2 : 0;
  }
  std::fprintf(stderr, "jaxpack: unknown command %s\n", argv[1]);
  return 2;
}
