/* The benchmarks' stand-in compiler: -c SOURCE ... -MF DEP ... -o OUT; writes OUT and DEP
   as a compiler would and does nothing else, so a build's own cost shows. */
#include <stdio.h>
#include <string.h>
int main(int argc, char** argv) {
  const char *src = 0, *dep = 0, *out = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!strcmp(argv[i], "-c")) src = argv[++i];
    else if (!strcmp(argv[i], "-MF")) dep = argv[++i];
    else if (!strcmp(argv[i], "-o")) out = argv[++i];
  }
  if (!src || !out) return 2;
  FILE* f = fopen(out, "w");
  if (!f) return 1;
  fprintf(f, "; stand-in for %s\n", src);
  fclose(f);
  if (dep && (f = fopen(dep, "w"))) {
    fprintf(f, "%s: %s\n", out, src);
    fclose(f);
  }
  return 0;
}
