/* The benchmarks' stand-in converter and assembler, one program acting by the
   name it is started under, so a build's own cost shows and not the tools'.
   As ...convert: [--core NAME] [OPTION...] LLVM -o ASM writes an ASSM source
   of one object named after LLVM, for core NAME (default CORE), one label.
   As ...assemble: SOURCE.asm writes what the target's assembler leaves beside
   SOURCE: NAME.BIN and NAME.LST per ".object NAME CONFIG" line, the object
   list SOURCE.obj (five lines an object) and, last, the log SOURCE.log. */
#include <stdio.h>
#include <string.h>

static const char* Base(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

static int Convert(int argc, char** argv) {
  const char *core = "CORE", *in = 0, *out = 0;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--core") && i + 1 < argc) core = argv[++i];
    else if (!strcmp(argv[i], "-o") && i + 1 < argc) out = argv[++i];
    else if (argv[i][0] != '-') in = argv[i];
  }
  if (!in || !out) return 2;
  FILE* f = fopen(in, "r");
  if (!f) return 1;
  fclose(f);
  char name[4096];
  snprintf(name, sizeof name, "%s", Base(in));
  char* dot = strrchr(name, '.');
  if (dot) *dot = 0;
  if (!(f = fopen(out, "w"))) return 1;
  fprintf(f, "; made from %s\n.object %s %s\n%s:\n    ret\n", in, name, core, name);
  return fclose(f) ? 1 : 0;
}

static int Assemble(const char* source) {
  FILE* in = fopen(source, "r");
  if (!in) return 1;
  char folder[4096], base[4096], path[4200], line[4096], name[1024] = "", config[1024] = "";
  char nextName[1024], nextConfig[1024];
  snprintf(folder, sizeof folder, "%s", source);
  char* slash = strrchr(folder, '/');
  if (slash) *slash = 0; else snprintf(folder, sizeof folder, ".");
  snprintf(base, sizeof base, "%s", source);
  char* dot = strrchr(base, '.');
  if (dot && (!slash || dot > base + (slash - folder))) *dot = 0;
  snprintf(path, sizeof path, "%s.obj", base);
  FILE* list = fopen(path, "w");
  if (!list) return 1;
  FILE *bin = 0, *lst = 0;
  int count = 0;
  long size = 0;
  while (fgets(line, sizeof line, in)) {
    line[strcspn(line, "\r\n")] = 0;
    const char* text = line + strspn(line, " \t");
    if (*text == ';' || *text == 0) continue;
    if (sscanf(text, ".object %1023s %1023s", nextName, nextConfig) == 2) {
      if (bin) { fclose(bin); fclose(lst); fprintf(list, "%d %s\n\tObject\nsize=%ld\nConfig=%s\nend\n", count++, name, size, config); }
      memcpy(name, nextName, sizeof name);
      memcpy(config, nextConfig, sizeof config);
      snprintf(path, sizeof path, "%s/%s.BIN", folder, name);
      bin = fopen(path, "w");
      snprintf(path, sizeof path, "%s/%s.LST", folder, name);
      lst = fopen(path, "w");
      if (!bin || !lst) return 1;
      size = 0;
    } else if (!bin) {
      return 1;
    } else if (text[strlen(text) - 1] == ':') {
      fprintf(lst, "%s\r\n%04lX/ %s\r\n", text, size, name);
    } else {
      fprintf(bin, "%s\n", text);
      size += (long)strlen(text) + 1;
    }
  }
  fclose(in);
  if (bin) { fclose(bin); fclose(lst); fprintf(list, "%d %s\n\tObject\nsize=%ld\nConfig=%s\nend\n", count++, name, size, config); }
  if (fclose(list)) return 1;
  snprintf(path, sizeof path, "%s.log", base);
  FILE* log = fopen(path, "w");
  if (!log) return 1;
  fprintf(log, "stand-in assembler: %s: %d object(s)\n", source, count);
  return fclose(log) ? 1 : 0;
}

int main(int argc, char** argv) {
  const char* self = Base(argv[0]);
  if (strstr(self, "convert")) return Convert(argc, argv);
  if (strstr(self, "assemble") && argc == 2) return Assemble(argv[1]);
  fprintf(stderr, "%s: start me as ...convert or ...assemble\n", self);
  return 2;
}
