/* A helper built for CORE_B. */
int helper_sum(int count) {
  int sum = 0;
  for (int i = 1; i <= count; ++i) sum += i;
  return sum;
}
