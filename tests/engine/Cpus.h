// Running a piece of a test on fewer CPUs, where a run lays out its threads
// by the CPUs it may use.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

namespace varnoke::test {

// Runs `work` with this thread (and the threads it starts) on at most
// `cpus` of the CPUs it may use now; the old set is back afterwards.
template <typename Work> void OnCpus(int cpus, Work&& work) {
    cpu_set_t old;
    ASSERT_EQ(::pthread_getaffinity_np(::pthread_self(), sizeof old, &old), 0);
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
        if (CPU_ISSET(cpu, &old)) {
            CPU_SET(cpu, &fewer);
            ++taken;
        }
    }
    ASSERT_EQ(::pthread_setaffinity_np(::pthread_self(), sizeof fewer, &fewer), 0);
    work();
    ASSERT_EQ(::pthread_setaffinity_np(::pthread_self(), sizeof old, &old), 0);
}

inline int UsableCpus() {
    cpu_set_t set;
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

} // namespace varnoke::test
