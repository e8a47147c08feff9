/* The sample's main program, built for CORE_A. Its configuration's build
   options (Project > Build options: "Compiler options CORE_A") give -DCORE_A. */
#ifndef CORE_A
#error "hello.c is built for CORE_A: -DCORE_A comes from the project's build options"
#endif

int helper_sum(int count);

int main(void) {
  return helper_sum(10) == 55 ? 0 : 1;
}
