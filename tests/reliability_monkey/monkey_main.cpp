// A monkey campaign from the command line:
//
//   talhnd_monkey <dir> [--seed S] [--keys N] [--runs R] [--mean K]
//                 [--time-limit SEC] [--check-every C] [--scale k] [--verbose]
//
// Makes a DEMO program directory in <dir> (anything there is replaced), then
// feeds runs of about K random keys each (default 600) until N keys were read
// (default 1,000,000) or R runs were made. Prints the figures; exit status 1
// with the failing seed and run when a run crashed, hung, drew a sanitizer
// report or left tables that disagree. A failure replays with the same seed
// and --runs up to the failing run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "monkey.h"

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: talhnd_monkey <dir> [--seed S] [--keys N] [--runs R] [--mean K] [--time-limit SEC] "
                 "[--check-every C] [--scale k] [--verbose]\n");
    return 2;
  }
  MonkeyOptions o;
  o.dir = argv[1];
  o.key_target = 1000000;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--verbose") {
      o.verbose = true;
      continue;
    }
    if (!v) {
      std::fprintf(stderr, "%s needs a value\n", a.c_str());
      return 2;
    }
    ++i;
    if (a == "--seed")
      o.seed = std::strtoull(v, nullptr, 10);
    else if (a == "--keys")
      o.key_target = std::strtoll(v, nullptr, 10);
    else if (a == "--runs")
      o.max_runs = std::atoi(v);
    else if (a == "--mean")
      o.mean_keys_per_run = std::atoi(v);
    else if (a == "--time-limit")
      o.time_limit_seconds = std::atoi(v);
    else if (a == "--check-every")
      o.check_every = std::atoi(v);
    else if (a == "--scale")
      o.sample_scale = std::atoi(v);
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  std::printf("monkey: seed %llu, %s\n", static_cast<unsigned long long>(o.seed), o.dir.c_str());
  MonkeyReport r = run_monkey(o);
  std::printf("%s", r.summary().c_str());
  return r.ok() ? 0 : 1;
}
