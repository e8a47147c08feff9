/* The sample's main program, built for CORE_A. */
int helper_sum(int count);

int main(void) {
  return helper_sum(10) == 55 ? 0 : 1;
}
