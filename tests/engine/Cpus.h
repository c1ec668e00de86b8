// Running a piece of a test on fewer CPUs, where a run lays out its threads
// by the CPUs it may use.
#pragma once

#include <gtest/gtest.h>

#include "System.h"

namespace varnoke::test {

// Runs `work` on at most `cpus` of the CPUs it may use now (on Linux this
// thread and the threads it starts, on Windows the process); the old set is
// back afterwards.
template <typename Work> void OnCpus(int cpus, Work&& work) {
    const CpuLimit limit(cpus);
    ASSERT_TRUE(limit.Applied());
    work();
}

inline int UsableCpus() {
    return TestCpus();
}

} // namespace varnoke::test
