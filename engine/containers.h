// Fixed-capacity containers of the engine: they never grow, never allocate
// after construction, and report overflow with a message and drop the data.
#pragma once

#include <atomic>
#include <cstddef>

namespace tul {

// Reports a full ring through the diagnostics log (defined in debug.cpp).
// dropsBefore is the ring's drop count before this drop was counted.
void reportQueueFull(const char* name, int dropsBefore);

// Spin flag taken by the writers (or the readers) of a ring. Held only for
// the copy of one record, so spinning is bounded by that copy.
class SpinFlag {
public:
    // Returns true when the flag was taken by someone else first.
    bool lock() noexcept {
        bool contended = false;
        while (flag_.exchange(1, std::memory_order_acquire) != 0) {
            contended = true;
            while (flag_.load(std::memory_order_relaxed) != 0) {
            }
        }
        return contended;
    }
    bool isTaken() const noexcept { return flag_.load(std::memory_order_relaxed) != 0; }
    void unlock() noexcept { flag_.store(0, std::memory_order_release); }

private:
    std::atomic<int> flag_{0};
};

// Single-ring queue of N slots holding at most N - 1 records (one slot stays
// empty to tell full from empty). Writers exclude each other with the writer
// flag, readers with the reader flag; a writer never stores the read index and
// the reader never stores the write index. The record is published before the
// advanced write index (release/acquire), so reader and writers may live on
// different threads.
template <typename T, int N>
class Queue {
public:
    static constexpr int kSize = N;

    explicit Queue(const char* name = "unnamed") noexcept : name_(name) {}

    const char* name() const noexcept { return name_; }
    void setName(const char* name) noexcept { name_ = name; }
    int dropCount() const noexcept { return drops_.load(std::memory_order_relaxed); }

    // Puts one record; on a full ring the record is dropped, counted and
    // reported (40 times with the first message, once more with the last).
    bool put(const T& value) noexcept {
        if (tryPut(value))
            return true;
        reportQueueFull(name_, drops_.fetch_add(1, std::memory_order_relaxed));
        return false;
    }

    // Puts one record without counting or reporting a drop.
    bool tryPut(const T& value) noexcept {
        writer_.lock();
        const int w = write_.load(std::memory_order_relaxed);
        const int next = (w + 1) % N;
        if (next == read_.load(std::memory_order_acquire)) {
            writer_.unlock();
            return false;
        }
        data_[w] = value;
        write_.store(next, std::memory_order_release);
        writer_.unlock();
        return true;
    }

    // Takes the oldest record.
    bool get(T& out) noexcept {
        const int r = read_.load(std::memory_order_relaxed);
        if (r == write_.load(std::memory_order_acquire))
            return false;
        reader_.lock();
        const int r2 = read_.load(std::memory_order_relaxed);
        if (r2 == write_.load(std::memory_order_acquire)) {
            reader_.unlock();
            return false;
        }
        out = data_[r2];
        read_.store((r2 + 1) % N, std::memory_order_release);
        reader_.unlock();
        return true;
    }

    bool readerBusy() const noexcept { return reader_.isTaken(); }
    bool empty() const noexcept {
        return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
    }
    int size() const noexcept {
        const int r = read_.load(std::memory_order_acquire);
        const int w = write_.load(std::memory_order_acquire);
        return (w - r + N) % N;
    }
    bool full() const noexcept {
        return (write_.load(std::memory_order_acquire) + 1) % N == read_.load(std::memory_order_acquire);
    }

    // Empties the ring and zeroes the drop count. Only while no other thread
    // uses the ring (ensemble initialisation).
    void reset() noexcept {
        read_.store(0, std::memory_order_relaxed);
        write_.store(0, std::memory_order_relaxed);
        drops_.store(0, std::memory_order_relaxed);
    }

    // Drop counting for callers that account drops themselves.
    int addDrop() noexcept { return drops_.fetch_add(1, std::memory_order_relaxed); }

private:
    T data_[N];
    std::atomic<int> read_{0};
    std::atomic<int> write_{0};
    SpinFlag writer_;
    SpinFlag reader_;
    const char* name_;
    std::atomic<int> drops_{0};
};

} // namespace tul

namespace tul {

// Pool and stack messages (defined in debug.cpp): no free entry left,
// pushing onto a full stack, popping an empty one, and a position beyond the
// capacity (a damaged stack).
void reportPoolEmpty(const char* name);
void reportStackFull(const char* name);
void reportStackEmpty(const char* name);
void reportStackDefunctPush(unsigned position, const char* name);
void reportStackDefunctPop(unsigned position, const char* name);

// Pool of N entries of T, taken and given back one by one. The search for a
// free entry starts at a cursor and moves on circularly; entries in use form
// a list in the order they were taken, so a run of that list (a drawing
// context's path) can be walked in order. No lock: one thread uses a pool.
template <typename T, int N>
class Pool {
public:
    struct Entry {
        T value;
        Entry* previous;
        Entry* next;
        bool used;
    };

    explicit constexpr Pool(const char* name) noexcept : name_(name) {}
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // A free entry, appended to the list of taken entries; null (after a
    // message) when every entry is taken.
    Entry* get() noexcept {
        const int start = cursor_;
        int i = start;
        while (entries_[i].used) {
            i = (i + 1) % N;
            cursor_ = i;
            if (i == start) {
                reportPoolEmpty(name_);
                return nullptr;
            }
        }
        Entry& e = entries_[i];
        e.used = true;
        e.previous = last_;
        e.next = nullptr;
        if (last_ != nullptr)
            last_->next = &e;
        else
            first_ = &e;
        last_ = &e;
        ++used_;
        cursor_ = (i + 1) % N;
        return &e;
    }

    // Gives a taken entry back and unlinks it from the taken list.
    void release(Entry* e) noexcept {
        if (e == nullptr || !e->used)
            return;
        e->used = false;
        if (e->previous != nullptr)
            e->previous->next = e->next;
        else
            first_ = e->next;
        if (e->next != nullptr)
            e->next->previous = e->previous;
        else
            last_ = e->previous;
        e->previous = e->next = nullptr;
        --used_;
    }

    const char* name() const noexcept { return name_; }
    int usedCount() const noexcept { return used_; }
    static constexpr int capacity() noexcept { return N; }

private:
    Entry entries_[N] = {};
    int cursor_ = 0;
    Entry* first_ = nullptr;
    Entry* last_ = nullptr;
    int used_ = 0;
    const char* name_;
};

// Stack of N values without heap storage. position counts the free slots:
// N when empty, 0 when full; a push fills slot position - 1, a pop reads
// slot position. A push onto a full stack or a pop from an empty one is
// reported and changes nothing.
template <typename T, int N>
class Stack {
public:
    Stack() noexcept = default;
    virtual ~Stack() = default;

    // Empties the stack and names it.
    virtual void init(const char* name) noexcept {
        position_ = N;
        name_ = name;
    }

    bool push(const T& value) noexcept {
        if (position_ == 0) {
            reportStackFull(name_);
            return false;
        }
        if (position_ > static_cast<unsigned>(N)) {
            reportStackDefunctPush(position_, name_);
            return false;
        }
        items_[--position_] = value;
        return true;
    }

    bool pop(T& out) noexcept {
        if (position_ == static_cast<unsigned>(N)) {
            reportStackEmpty(name_);
            return false;
        }
        if (position_ > static_cast<unsigned>(N)) {
            reportStackDefunctPop(position_, name_);
            return false;
        }
        out = items_[position_++];
        return true;
    }

    unsigned position() const noexcept { return position_; }
    const char* name() const noexcept { return name_; }

private:
    T items_[N] = {};
    unsigned position_ = N;
    const char* name_ = "unnamed";
};

} // namespace tul

namespace tul {

// Pool of N fixed-size strings handed out one by one and never returned.
// The search starts at a cursor and moves on circularly; strings in use are
// kept in a list in the order they were taken.
template <int N, int Len>
class StringPool {
public:
    explicit StringPool(const char* name) noexcept : pool_(name) {}

    // Returns a free string, or null (after a message) when none is left.
    char* get() noexcept {
        auto* entry = pool_.get();
        return entry != nullptr ? entry->value : nullptr;
    }

    const char* name() const noexcept { return pool_.name(); }
    int usedCount() const noexcept { return pool_.usedCount(); }

private:
    Pool<char[Len], N> pool_;
};

} // namespace tul
