/* The benchmarks' stand-in compiler: -c SOURCE ... -MF DEP ... -o OUT; writes OUT and DEP
   as a compiler would and does nothing else, so a build's own cost shows. DEP lists
   SOURCE and each header a line of it names as #include "NAME", taken from the
   source's folder as a compiler takes a quoted include (one level: headers' own
   includes are not followed). With
   VORNEL_BENCH_WARNINGS=N in its environment it also prints N warnings on SOURCE
   as clang would, with their "N warnings generated." line. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
int main(int argc, char** argv) {
  const char *src = 0, *dep = 0, *out = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!strcmp(argv[i], "-c")) src = argv[++i];
    else if (!strcmp(argv[i], "-MF")) dep = argv[++i];
    else if (!strcmp(argv[i], "-o")) out = argv[++i];
  }
  if (!src || !out) return 2;
  const char* warnings = getenv("VORNEL_BENCH_WARNINGS");
  const int count = warnings ? atoi(warnings) : 0;
  for (int i = 0; i < count; ++i)
    fprintf(stderr,
            "%s:%d:7: warning: unused variable 'v%d' [-Wunused-variable]\n    int v%d;\n        ^\n",
            src, i + 2, i, i);
  if (count > 0) fprintf(stderr, "%d warning%s generated.\n", count, count == 1 ? "" : "s");
  FILE* f = fopen(out, "w");
  if (!f) return 1;
  fprintf(f, "; stand-in for %s\n", src);
  fclose(f);
  if (dep && (f = fopen(dep, "w"))) {
    fprintf(f, "%s: %s", out, src);
    FILE* in = fopen(src, "r");
    const char* slash = strrchr(src, '/');
    const int folder = slash ? (int)(slash - src + 1) : 0;
    char line[4096];
    while (in && fgets(line, sizeof line, in)) {
      if (strncmp(line, "#include \"", 10) != 0) continue;
      char* end = strchr(line + 10, '"');
      if (!end) continue;
      *end = 0;
      fprintf(f, " \\\n  %.*s%s", folder, src, line + 10);
    }
    if (in) fclose(in);
    fprintf(f, "\n");
    fclose(f);
  }
  return 0;
}
