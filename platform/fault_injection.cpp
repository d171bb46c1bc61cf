/*
 * Counts every injected call, per kind and in all, in one process-wide plan, and records each call
 * with its number within its kind. Each call may first end the process at the kill count taken
 * from the environment. After that it answers the FailFrom error for every call from that count
 * on, otherwise the FailNth error for the nth call of the armed kind, otherwise 0.
 */
#include "platform/fault_injection.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::fault {

namespace {

struct Plan {
  std::array<long, kCallKinds> calls{};
  long all_calls = 0;
  std::vector<Made> in_order;

  // One call of one kind, or every call from one on.
  Call nth_kind = Call::kOpenRead;
  long nth = 0;  // 0: nothing armed
  Error nth_error = Error::kIoError;
  long from = 0;  // 0: nothing armed
  Error from_error = Error::kIoError;

  // From the environment, for a whole process.
  long kill_at = 0;
  std::string count_file;
};

Plan& ThePlan() {
  static Plan plan;
  return plan;
}

void WriteCountFile() {
  const Plan& plan = ThePlan();
  if (std::FILE* out = std::fopen(plan.count_file.c_str(), "w")) {
    std::fprintf(out, "%ld\n", plan.all_calls);
    std::fclose(out);
  }
}

void ReadEnvironmentOnce() {
  static bool read = false;
  if (read) return;
  read = true;
  Plan& plan = ThePlan();
  if (const char* kill_at = std::getenv(kKillAtVariable)) plan.kill_at = std::strtol(kill_at, nullptr, 10);
  if (const char* count_file = std::getenv(kCountFileVariable)) {
    plan.count_file = count_file;
    // The total is written to the count file when the process exits normally, so another run can
    // learn how many calls there are to try.
    std::atexit(WriteCountFile);
  }
}

}  // namespace

int Injected(Call call) {
  ReadEnvironmentOnce();
  Plan& plan = ThePlan();
  // Numbering starts at 1, so FailNth(kOpenRead, 1, e) fails the first open-read call.
  const long nth_of_kind = ++plan.calls[static_cast<std::size_t>(call)];
  const long nth_of_all = ++plan.all_calls;
  plan.in_order.push_back({call, nth_of_kind});
  if (plan.kill_at != 0 && nth_of_all == plan.kill_at) DieNow();
  if (plan.from != 0 && nth_of_all >= plan.from) return CodeOf(plan.from_error);
  if (plan.nth != 0 && call == plan.nth_kind && nth_of_kind == plan.nth) return CodeOf(plan.nth_error);
  return 0;
}

void FailNth(Call call, long nth, Error error) {
  Plan& plan = ThePlan();
  plan.nth_kind = call;
  plan.nth = nth;
  plan.nth_error = error;
}

void FailFrom(long nth, Error error) {
  Plan& plan = ThePlan();
  plan.from = nth;
  plan.from_error = error;
}

void Reset() {
  ReadEnvironmentOnce();
  Plan& plan = ThePlan();
  plan.calls.fill(0);
  plan.all_calls = 0;
  plan.in_order.clear();
  // Zero disarms both; the error kinds, the kill count and the count file stay as they are.
  plan.nth = 0;
  plan.from = 0;
}

long Calls(Call call) {
  return ThePlan().calls[static_cast<std::size_t>(call)];
}

long AllCalls() {
  return ThePlan().all_calls;
}

const std::vector<Made>& CallsInOrder() {
  return ThePlan().in_order;
}

}  // namespace platform::fault
