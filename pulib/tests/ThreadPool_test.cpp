/*
 * Tests CThreadPool: Start needs a positive worker count, Enqueue returns one future per task, and
 * Stop either drains the queue or drops it. Tasks block on a Gate, a one-shot promise whose shared
 * future they wait on, so a test holds workers and releases them when it chooses. Every wait is
 * bounded by kDeadline, so a broken pool fails a test instead of hanging it. A call refused by a
 * stopped pool shows up as an empty future or a runtime_error from Enqueue, or as false and a
 * reason from TryEnqueue.
 */
#include "pulib/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "halvorin_test/Wait.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kDeadline = 30s;

// Holds tasks until the test opens it.
class Gate {
public:
    // A promise can be set only once, so each Gate is opened only once.
    void open() { promise_.set_value(); }
    // For tasks: waits until opened (with a deadline, so a failing test ends).
    void pass() const { opened_.wait_for(kDeadline); }

private:
    std::promise<void> promise_;
    // Built after promise_ because it is declared after it; it is shared so any number of tasks
    // can wait on it.
    std::shared_future<void> opened_ = promise_.get_future().share();
};

// False after 30 seconds, so a task that never ran fails the assertion.
bool isReady(const std::future<void>& future) {
    return future.wait_for(kDeadline) == std::future_status::ready;
}

// Waits until the pool refuses work, i.e. until Stop has set the stop flag.
// The probes queued before that are counted by `probes`.
bool waitUntilStopped(PULIB::CThreadPool& pool, std::atomic<int>& probes) {
    return halvorin_test::WaitFor([&] {
        try {
            // An accepted probe runs a counting task; an empty future means the pool refused it.
            return !pool.Enqueue([&probes] { ++probes; }).valid();
        } catch (const std::runtime_error&) {
            return true;  // "enqueue on stopped ThreadPool": stopped meanwhile
        }
    });
}

TEST(ThreadPoolTest, StartNeedsAtLeastOneWorker) {
    for (int n : {0, -1}) {
        SCOPED_TRACE(n);
        PULIB::CThreadPool pool;
        EXPECT_FALSE(pool.Start(n));
    }
}

TEST(ThreadPoolTest, EveryTaskRunsExactlyOnce) {
    constexpr int kTasks = 500;
    std::vector<std::atomic<int>> runs(kTasks);
    std::vector<std::future<void>> futures;
    PULIB::CThreadPool pool;
    ASSERT_TRUE(pool.Start(2));
    for (int i = 0; i < kTasks; ++i) {
        futures.push_back(pool.Enqueue([&runs, i] { ++runs[i]; }));
    }
    // Stop(false) drains the queue, so all 500 tasks run once even though Stop follows the last
    // Enqueue at once.
    pool.Stop(false);
    for (int i = 0; i < kTasks; ++i) {
        ASSERT_TRUE(isReady(futures[i])) << i;
        EXPECT_EQ(runs[i], 1) << i;
    }
}

TEST(ThreadPoolTest, TwoWorkersRunTwoTasksWhileAThirdWaits) {
    Gate gate;
    std::atomic<int> started{0};
    std::atomic<bool> thirdStarted{false};
    PULIB::CThreadPool pool;
    ASSERT_TRUE(pool.Start(2));
    auto first = pool.Enqueue([&] {
        ++started;
        gate.pass();
    });
    auto second = pool.Enqueue([&] {
        ++started;
        gate.pass();
    });
    // This task stays queued while both workers sit in gate.pass().
    auto third = pool.Enqueue([&] { thirdStarted = true; });

    ASSERT_TRUE(halvorin_test::WaitFor([&] { return started == 2; }));
    EXPECT_FALSE(thirdStarted);  // both workers are held by the gate
    gate.open();
    ASSERT_TRUE(isReady(third));
    EXPECT_TRUE(thirdStarted);
}

TEST(ThreadPoolTest, StopRunsOrDropsTheQueuedTasks) {
    struct Row {
        const char* name;
        bool dropPending;
        int queuedRuns;
    };
    const Row rows[] = {
        {"without dropping, queued tasks run before Stop returns", false, 3},
        {"dropping, queued tasks never run", true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Gate gate;
        std::atomic<bool> runningStarted{false};
        std::atomic<bool> runningFinished{false};
        std::atomic<int> queuedRuns{0};
        std::atomic<int> probes{0};
        PULIB::CThreadPool pool;
        ASSERT_TRUE(pool.Start(1));
        auto running = pool.Enqueue([&] {
            runningStarted = true;
            gate.pass();
            runningFinished = true;
        });
        // The first task must be running, not queued, before the stop.
        ASSERT_TRUE(halvorin_test::WaitFor([&] { return runningStarted.load(); }));
        std::vector<std::future<void>> queued;
        for (int i = 0; i < 3; ++i) {
            queued.push_back(pool.Enqueue([&queuedRuns] { ++queuedRuns; }));
        }

        // Stop runs on its own thread because it waits for the held task. The stop flag is
        // confirmed set before the gate opens, so the three tasks are still queued when Stop
        // decides their fate.
        std::thread stopper([&] { pool.Stop(row.dropPending); });
        ASSERT_TRUE(waitUntilStopped(pool, probes));
        gate.open();
        stopper.join();

        EXPECT_TRUE(runningFinished);  // a running task always finishes
        EXPECT_EQ(queuedRuns, row.queuedRuns);
        for (auto& future : queued) {
            ASSERT_TRUE(isReady(future));
            // A dropped task's future is ready with broken_promise, because its task was destroyed
            // without running.
            if (row.dropPending) {
                try {
                    future.get();
                    ADD_FAILURE() << "a dropped task's future must not hold a value";
                } catch (const std::future_error& error) {
                    EXPECT_EQ(error.code(), std::future_errc::broken_promise);
                }
            } else {
                EXPECT_NO_THROW(future.get());
            }
        }
    }
}

TEST(ThreadPoolTest, EnqueueAfterStopGivesAnEmptyFuture) {
    std::atomic<bool> ran{false};
    PULIB::CThreadPool pool;
    ASSERT_TRUE(pool.Start(2));
    pool.Stop(false);
    // After Stop, Enqueue returns an empty future instead of running the task.
    EXPECT_FALSE(pool.Enqueue([&ran] { ran = true; }).valid());
    pool.Stop(false);  // a second stop returns at once
    EXPECT_FALSE(ran);
    EXPECT_FALSE(pool.Start(2));  // no restart
}

// A task whose first move waits: the caller of Enqueue is then past the
// pool's stop check and not yet at its queue.
class HeldOnMove {
public:
    HeldOnMove(Gate& reached, Gate& release, std::atomic<bool>& ran)
        : reached_(&reached), release_(&release), ran_(&ran) {}
    HeldOnMove(HeldOnMove&& other) noexcept
        : reached_(std::exchange(other.reached_, nullptr)),
          release_(std::exchange(other.release_, nullptr)),
          ran_(other.ran_) {
        // Opening reached tells the test the move has begun, and release then holds this thread
        // until the test has stopped the pool.
        if (reached_ != nullptr) {
            reached_->open();
            release_->pass();
        }
    }
    HeldOnMove(const HeldOnMove&) = delete;
    HeldOnMove& operator=(const HeldOnMove&) = delete;
    HeldOnMove& operator=(HeldOnMove&&) = delete;
    void operator()() const { *ran_ = true; }

private:
    Gate* reached_;
    Gate* release_;
    std::atomic<bool>* ran_;
};

TEST(ThreadPoolTest, TryEnqueueTellsARefusalWithoutThrowing) {
    std::atomic<bool> ran{false};
    PULIB::CThreadPool pool;
    ASSERT_TRUE(pool.Start(2));
    EXPECT_TRUE(PULIB::TryEnqueue(pool, [] {}));

    // The pool stops while the call waits for it.
    Gate reached;
    Gate release;
    std::string refusal;
    std::future<bool> taken = std::async(std::launch::async, [&] {
        // The temporary is moved inside TryEnqueue, which holds this call after the pool's stop
        // check.
        return PULIB::TryEnqueue(pool, HeldOnMove(reached, release, ran), &refusal);
    });
    reached.pass();
    pool.Stop(false);
    release.open();
    ASSERT_EQ(taken.wait_for(kDeadline), std::future_status::ready);
    EXPECT_FALSE(taken.get());
    EXPECT_EQ(refusal, "enqueue on stopped ThreadPool");

    // Stopped before the call.
    refusal.clear();
    EXPECT_FALSE(PULIB::TryEnqueue(
        pool, [&ran] { ran = true; }, &refusal));
    // A call made after the stop fails at the early check, which has its own message, and the task
    // never runs.
    EXPECT_EQ(refusal, "the pool has stopped");
    EXPECT_FALSE(ran);
}

TEST(ThreadPoolTest, ThrowingTaskRethrowsFromGetAndPrintsNothing) {
    PULIB::CThreadPool pool;
    ASSERT_TRUE(pool.Start(1));
    // Capturing stderr checks that the task's exception goes only into its future and is not
    // printed.
    testing::internal::CaptureStderr();
    auto future = pool.Enqueue([] { throw std::runtime_error("task failed"); });
    ASSERT_TRUE(isReady(future));
    pool.Stop(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    try {
        future.get();
        ADD_FAILURE() << "get() must rethrow the task's exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "task failed");
    }
}

TEST(ThreadPoolTest, DestroyingAStartedPoolRunsQueuedTasksFirst) {
    std::atomic<int> runs{0};
    {
        // The destructor runs without an explicit Stop and still runs all five queued tasks before
        // it returns.
        PULIB::CThreadPool pool;
        ASSERT_TRUE(pool.Start(1));
        for (int i = 0; i < 5; ++i) {
            pool.Enqueue([&runs] { ++runs; });
        }
    }
    EXPECT_EQ(runs, 5);
}

TEST(ThreadPoolTest, TaskStopsItsOwnPool) {
    Gate gate;
    std::atomic<int> laterRuns{0};
    PULIB::CThreadPool pool;
    ASSERT_TRUE(pool.Start(2));
    auto stopping = pool.Enqueue([&] {
        gate.pass();
        // Stop is called on one of the pool's own workers, and the three later tasks must still
        // run.
        pool.Stop(false);
    });
    std::vector<std::future<void>> later;
    for (int i = 0; i < 3; ++i) {
        later.push_back(pool.Enqueue([&laterRuns] { ++laterRuns; }));
    }
    gate.open();

    ASSERT_TRUE(isReady(stopping));
    EXPECT_NO_THROW(stopping.get());  // no self-join, no resource-deadlock error
    EXPECT_FALSE(pool.Enqueue([] {}).valid());
    for (auto& future : later) {
        ASSERT_TRUE(isReady(future));  // the queue still drains
    }
    EXPECT_EQ(laterRuns, 3);
}

TEST(ThreadPoolTest, TaskReleasesTheLastOwnerOfItsPool) {
    Gate gate;
    std::atomic<bool> released{false};
    auto pool = std::make_shared<PULIB::CThreadPool>();
    ASSERT_TRUE(pool->Start(2));
    auto done = pool->Enqueue([&] {
        gate.pass();
        // Dropping the last shared_ptr here runs the pool's destructor on its own worker thread.
        pool.reset();  // destroys the pool on its own worker
        released = true;
    });
    gate.open();
    ASSERT_TRUE(isReady(done));
    EXPECT_NO_THROW(done.get());
    EXPECT_TRUE(released);
}

// Enqueue from several threads while the pool stops: every call gives a
// valid future, an empty one or the documented error, and every task behind
// a valid future runs exactly once.
TEST(ThreadPoolTest, EnqueueRacingStopLosesNoTask) {
    constexpr int kProducers = 4;
    constexpr int kMaxAttempts = 200000;  // per producer; stop comes long before
    constexpr int kRefusalsToSee = 100;   // per producer, after the stop
    struct Outcome {
        std::vector<std::future<void>> valid;
        std::vector<int> validIds;
        int empty = 0;
        int errors = 0;
        int otherErrors = 0;
    };
    // Producer p uses ids p * 200000 plus its attempt number, so 800,000 counters cover every
    // possible task.
    std::vector<std::atomic<int>> runs(kProducers * kMaxAttempts);
    std::vector<Outcome> outcomes(kProducers);
    std::atomic<int> submitted{0};
    PULIB::CThreadPool pool;
    ASSERT_TRUE(pool.Start(4));

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            Outcome& outcome = outcomes[p];
            // A producer stops after 100 refusals of either kind, or after kMaxAttempts calls.
            for (int i = 0; i < kMaxAttempts && outcome.empty + outcome.errors < kRefusalsToSee;
                 ++i) {
                const int id = p * kMaxAttempts + i;
                try {
                    auto future = pool.Enqueue([&runs, id] { ++runs[id]; });
                    if (future.valid()) {
                        outcome.valid.push_back(std::move(future));
                        outcome.validIds.push_back(id);
                    } else {
                        ++outcome.empty;
                    }
                } catch (const std::runtime_error& error) {
                    if (std::string(error.what()) == "enqueue on stopped ThreadPool") {
                        ++outcome.errors;
                    } else {
                        ++outcome.otherErrors;
                    }
                }
                ++submitted;
            }
        });
    }
    // At least 2000 calls are made before the stop, so the stop lands while producers are busy.
    ASSERT_TRUE(halvorin_test::WaitFor([&] { return submitted >= 2000; }));
    pool.Stop(false);
    for (auto& producer : producers) {
        producer.join();
    }

    int validCount = 0;
    for (Outcome& outcome : outcomes) {
        EXPECT_EQ(outcome.otherErrors, 0);
        // Each producer ended on refusals, not by running out of attempts.
        EXPECT_EQ(outcome.empty + outcome.errors, kRefusalsToSee);
        for (size_t k = 0; k < outcome.valid.size(); ++k) {
            ASSERT_TRUE(isReady(outcome.valid[k]));
            EXPECT_NO_THROW(outcome.valid[k].get());
            EXPECT_EQ(runs[outcome.validIds[k]], 1) << outcome.validIds[k];
        }
        validCount += static_cast<int>(outcome.valid.size());
    }
    int totalRuns = 0;
    for (auto& count : runs) {
        totalRuns += count;
    }
    // Every accepted task ran once, so a total equal to the accepted count means no refused task
    // ran.
    EXPECT_EQ(totalRuns, validCount);  // refused tasks never ran
}

}  // namespace
