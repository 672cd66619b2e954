/*
 * Carries the plug-in's messages to one hardware MIDI output. HardwareManager holds the current
 * output behind an atomic pointer. Dumps built here from program images and wave memory go out
 * through send() under outputLock. Live parameter messages and forwarded host MIDI go through
 * sendFromAudioThread inside withAudioOutput, which counts the audio thread in audioSenders so
 * setOutput deletes a replaced output only once no send can still hold it. The default output
 * routes both paths through a HardwareSendQueue: audio-thread bytes enter a lock-free ring, a
 * sender thread woken by WakeSignal drains it, and its deliveries and those of send() share
 * deliverLock.
 */
#include "plugin/HardwareManager.h"

#include "synth/DSPParams.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <cerrno>
#include <cstring>
#include <thread>

#if defined(__APPLE__)
#include <dispatch/dispatch.h>
#else
#include <semaphore.h>
#endif

namespace {

// The default output: an open device of the framework, fed through a send
// queue so that the audio thread never calls into the framework.
class MidiDeviceOutput final : public HardwareOutput {
public:
    // The queue is declared after the device, so the device already exists when the queue's thread
    // starts and may call deliver through the captured this.
    explicit MidiDeviceOutput(std::unique_ptr<juce::MidiOutput> d)
        : device(std::move(d)), queue([this](const std::uint8_t* bytes, int size) { deliver(bytes, size); }) {}

    // Delivers synchronously under the queue's deliver lock, so it never overlaps a delivery made
    // by the sender thread.
    void send(const std::uint8_t* bytes, int size) override { queue.sendNow(bytes, size); }
    // Only copies into the ring; when the ring is full the message is dropped and counted.
    void sendFromAudioThread(const std::uint8_t* bytes, int size) noexcept override { queue.push(bytes, size); }

private:
    // A timestamp of 0.0, with the message sent at once.
    void deliver(const std::uint8_t* bytes, int size) { device->sendMessageNow(juce::MidiMessage(bytes, size, 0.0)); }

    std::unique_ptr<juce::MidiOutput> device;
    // Declared after the device: stops and delivers what it still holds
    // before the device closes.
    HardwareSendQueue queue;
};

std::uint32_t roundUpToPowerOfTwo(int n) {
    // A power of two lets positions be reduced with mask. Example: 100 gives 128, 65536 stays
    // 65536, and anything up to 64 gives 64; a negative n cast to unsigned is huge and stops at
    // the 1 << 30 cap.
    std::uint32_t size = 64;
    while (size < static_cast<std::uint32_t>(n) && size < (1u << 30))
        size <<= 1;
    return size;
}

} // namespace

// --- HardwareSendQueue ------------------------------------------------------

// A counting semaphore whose post never blocks, takes no lock and allocates
// nothing (an atomic count and, only when a thread sleeps on it, a kernel
// wake), so the audio thread may post it.
#if defined(__APPLE__)
class HardwareSendQueue::WakeSignal {
public:
    WakeSignal() : semaphore(dispatch_semaphore_create(0)) {}
    ~WakeSignal() { dispatch_release(semaphore); }
    void post() noexcept { dispatch_semaphore_signal(semaphore); }
    void wait() noexcept { dispatch_semaphore_wait(semaphore, DISPATCH_TIME_FOREVER); }

private:
    dispatch_semaphore_t semaphore;
};
#else
class HardwareSendQueue::WakeSignal {
public:
    WakeSignal() { sem_init(&semaphore, 0, 0); }
    ~WakeSignal() { sem_destroy(&semaphore); }
    void post() noexcept { sem_post(&semaphore); }
    void wait() noexcept {
        // Retries only when a signal interrupted the wait; any other failure returns at once, and
        // run() then drains and checks for exit.
        while (sem_wait(&semaphore) != 0 && errno == EINTR) {
        }
    }

private:
    sem_t semaphore;
};
#endif

HardwareSendQueue::HardwareSendQueue(Deliver d, int capacityBytes)
    : juce::Thread("SV1 hardware MIDI"), deliver(std::move(d)), wake(std::make_unique<WakeSignal>()) {
    // scratch is as large as the ring, so any message that fits the ring can be copied out whole,
    // even one that wraps past its end.
    const std::uint32_t size = roundUpToPowerOfTwo(capacityBytes);
    ring.assign(size, 0);
    mask = size - 1;
    scratch.assign(size, 0);
    // A high priority is tried first; if the thread does not start at it, it is started at the
    // default priority.
    if (!startThread(juce::Thread::Priority::high))
        startThread();
}

HardwareSendQueue::~HardwareSendQueue() {
    // Waits for a delivery under way however long the device takes: a thread
    // killed inside the framework could leave the device unusable.
    signalThreadShouldExit();
    // The post wakes a run() blocked in wait so that it sees the exit flag. stopThread(-1) waits
    // with no timeout, and the final drain delivers what was pushed but not yet delivered.
    wake->post();
    stopThread(-1);
    drain();
}

bool HardwareSendQueue::push(const std::uint8_t* bytes, int size) noexcept {
    if (bytes == nullptr || size <= 0)
        return true;
    // Positions run freely over the 32-bit range and are masked only on access. w - r is the used
    // byte count even after they wrap, because the ring size divides 2^32. The acquire load makes
    // the space the consumer freed safe to overwrite.
    const std::uint32_t w = writePos.load(std::memory_order_relaxed);
    const std::uint32_t r = readPos.load(std::memory_order_acquire);
    const std::uint32_t free = static_cast<std::uint32_t>(ring.size()) - (w - r);
    // Example: an 11-byte sound message needs 15 bytes; with 10 free it is dropped whole and push
    // returns false.
    const auto total = static_cast<std::uint32_t>(size) + kHeaderBytes;
    if (total > free) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const auto length = static_cast<std::uint32_t>(size);
    // The length header is written least significant byte first, ahead of the body.
    for (std::uint32_t i = 0; i < kHeaderBytes; ++i)
        ring[(w + i) & mask] = static_cast<std::uint8_t>(length >> (8 * i));
    for (std::uint32_t i = 0; i < length; ++i)
        ring[(w + kHeaderBytes + i) & mask] = bytes[i];
    // The release store publishes header and body together, so the consumer's acquire load of
    // writePos sees them complete.
    writePos.store(w + total, std::memory_order_release);
    // Only the push that raises the flag posts, so a burst of messages wakes the sender thread
    // once.
    if (!wakePending.exchange(true, std::memory_order_acq_rel))
        wake->post();
    return true;
}

void HardwareSendQueue::sendNow(const std::uint8_t* bytes, int size) {
    if (bytes == nullptr || size <= 0)
        return;
    const juce::ScopedLock lock(deliverLock);
    deliver(bytes, size);
}

void HardwareSendQueue::drain() {
    // The lock is held until the ring is empty, including messages pushed during the drain, so
    // sendNow only ever runs between drains.
    const juce::ScopedLock lock(deliverLock);
    for (;;) {
        const std::uint32_t r = readPos.load(std::memory_order_relaxed);
        const std::uint32_t w = writePos.load(std::memory_order_acquire);
        if (r == w)
            return;
        std::uint32_t length = 0;
        for (std::uint32_t i = 0; i < kHeaderBytes; ++i)
            length |= static_cast<std::uint32_t>(ring[(r + i) & mask]) << (8 * i);
        for (std::uint32_t i = 0; i < length; ++i)
            scratch[i] = ring[(r + kHeaderBytes + i) & mask];
        readPos.store(r + kHeaderBytes + length, std::memory_order_release);
        deliver(scratch.data(), static_cast<int>(length));
    }
}

void HardwareSendQueue::run() {
    while (!threadShouldExit()) {
        wake->wait();
        wakeUps_.fetch_add(1, std::memory_order_relaxed);
        // Lowered before draining: a message pushed after this raises it
        // again and posts, so none is left waiting. (An exchange: a push
        // that raised it before is then seen with its message.)
        wakePending.exchange(false, std::memory_order_acq_rel);
        drain();
    }
}

// --- HardwareManager --------------------------------------------------------

HardwareManager::~HardwareManager() { setOutput(nullptr); }

juce::String HardwareManager::findOutputIdentifier(const juce::Array<juce::MidiDeviceInfo>& devices,
                                                   const juce::String& name) {
    juce::String identifier;
    for (const juce::MidiDeviceInfo& device : devices)
        if (device.name == name)
            identifier = device.identifier;
    return identifier;
}

void HardwareManager::setMidiOutput(const juce::String& name) {
    std::unique_ptr<HardwareOutput> next;
    if (name.isNotEmpty() && name != kDisabledChoice) {
        const juce::String identifier = findOutputIdentifier(juce::MidiOutput::getAvailableDevices(), name);
        if (identifier.isNotEmpty())
            if (auto device = juce::MidiOutput::openDevice(identifier))
                next = std::make_unique<MidiDeviceOutput>(std::move(device));
    }
    // The new output is open before the old one closes.
    setOutput(std::move(next));
}

void HardwareManager::closeMidiOutput() { setOutput(nullptr); }

void HardwareManager::setOutput(std::unique_ptr<HardwareOutput> next) {
    const juce::ScopedLock lock(outputLock);
    // Dumps load output under this same lock, so none can be using the output about to be deleted.
    // The sequentially consistent order pairs with withAudioOutput: either its increment is seen
    // below, or its load returns the new pointer.
    HardwareOutput* const old = output.exchange(next.release(), std::memory_order_seq_cst);
    // There is nothing to delete, so there is no wait.
    if (old == nullptr)
        return;
    // An audio-thread send that announced itself before the exchange may
    // still hold the old output; one that announces itself later reads the
    // new one. Sends are short, so this wait is too.
    while (audioSenders.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    delete old;
}

template <typename Send>
void HardwareManager::withAudioOutput(Send&& send) noexcept {
    // The thread announces itself before it loads the pointer; that order is what lets setOutput
    // trust a count of zero.
    audioSenders.fetch_add(1, std::memory_order_seq_cst);
    if (HardwareOutput* const o = output.load(std::memory_order_seq_cst))
        send(*o);
    audioSenders.fetch_sub(1, std::memory_order_release);
}

void HardwareManager::sendBPRD(const std::uint8_t* image) {
    if (image == nullptr)
        return;
    // The lock keeps setOutput from deleting the output while this send runs.
    const juce::ScopedLock lock(outputLock);
    HardwareOutput* const o = output.load(std::memory_order_acquire);
    if (o == nullptr)
        return;
    std::uint8_t message[kBPRDBytes];
    // Layout: header bytes 0 to 4, then the image, a checksum over the image alone, and the end
    // byte.
    message[0] = tul::sysex::kStart;
    message[1] = tul::sysex::kManufacturer;
    message[2] = tul::sysex::kInstrument;
    message[3] = deviceByte;
    message[4] = tul::sysex::kProgramDump;
    std::memcpy(message + tul::sysex::kHeaderBytes, image, tul::kProgramBytes);
    message[kBPRDBytes - 2] = tul::sysex::checksum(image, tul::kProgramBytes);
    message[kBPRDBytes - 1] = tul::sysex::kEnd;
    o->send(message, kBPRDBytes);
}

void HardwareManager::sendUWVD(const dsp::SV1Wavetable* waveMemory) {
    static_assert(kUWVDBytes == tul::sysex::kFrameBytes + tul::sysex::kWaveDumpPayload, "UWVD length");
    if (waveMemory == nullptr)
        return;
    const juce::ScopedLock lock(outputLock);
    HardwareOutput* const o = output.load(std::memory_order_acquire);
    if (o == nullptr)
        return;
    // Same frame as the program dump, but the checksum covers the whole payload.
    std::vector<std::uint8_t> message(kUWVDBytes);
    message[0] = tul::sysex::kStart;
    message[1] = tul::sysex::kManufacturer;
    message[2] = tul::sysex::kInstrument;
    message[3] = deviceByte;
    message[4] = tul::sysex::kWaveDump;
    std::uint8_t* const payload = message.data() + tul::sysex::kHeaderBytes;
    std::uint8_t* p = payload;
    // For each table: one encoded wave id per table position, then 0x7F bytes filling the rest of
    // its block (kTableBlockBytes minus kTableIdBytes).
    for (int t = 0; t < tul::sysex::kWaveDumpTables; ++t) {
        for (int w = 0; w < dsp::kTablePositions; ++w, p += tul::sysex::kWaveIdBytes)
            tul::sysex::encodeWaveId(waveMemory->userControlTables[t][w], p);
        const int fill = tul::sysex::kTableBlockBytes - tul::sysex::kTableIdBytes;
        std::memset(p, 0x7F, static_cast<std::size_t>(fill));
        p += fill;
    }
    // Then the samples of each user wave, kWaveSampleBytes apiece.
    for (int w = 0; w < tul::sysex::kWaveDumpWaves; ++w, p += tul::sysex::kWaveSampleBytes)
        tul::sysex::encodeWaveSamples(waveMemory->userWaves[w], p);
    message[kUWVDBytes - 2] = tul::sysex::checksum(payload, tul::sysex::kWaveDumpPayload);
    message[kUWVDBytes - 1] = tul::sysex::kEnd;
    o->send(message.data(), kUWVDBytes);
}

int HardwareManager::buildLiveMessage(unsigned kind, unsigned number, std::uint8_t byte, std::uint8_t device,
                                      std::uint8_t* out) noexcept {
    if (kind != 1 && kind != 2)
        return 0;
    // Only the low byte of the number is used.
    const unsigned h = number & 0xFFu;
    const unsigned d = byte;
    out[0] = tul::sysex::kStart;
    out[1] = tul::sysex::kManufacturer;
    out[2] = tul::sysex::kInstrument;
    out[3] = device;
    if (kind == 1) {
        // Sound message: high and low nibble of the byte, the data byte, and a 7-bit sum of the
        // three. Example: number 0x1A3 with data 0x50 gives 0A 03 50 and checksum (10 + 3 + 80) &
        // 0x7F = 0x5D.
        out[4] = tul::sysex::kLiveSound;
        out[5] = 0x00;
        out[6] = static_cast<std::uint8_t>(h >> 4);
        out[7] = static_cast<std::uint8_t>(h & 0x0Fu);
        out[8] = static_cast<std::uint8_t>(d & 0x7Fu);
        out[9] = static_cast<std::uint8_t>(((h >> 4) + (h & 0x0Fu) + d) & 0x7Fu);
        out[10] = tul::sysex::kEnd;
        return kSoundMessageBytes;
    }
    // Global message. Example: h = 0xA3 and d = 0x50 give 23 50, with checksum (0xA3 + 0x50) &
    // 0x7F = 0x73.
    out[4] = tul::sysex::kLiveGlobal;
    out[5] = static_cast<std::uint8_t>(h & 0x7Fu);
    out[6] = static_cast<std::uint8_t>(d & 0x7Fu);
    out[7] = static_cast<std::uint8_t>((h + d) & 0x7Fu);
    out[8] = tul::sysex::kEnd;
    return kGlobalMessageBytes;
}

void HardwareManager::sendLiveParameter(int record, float value) noexcept {
    unsigned short number = 0;
    unsigned char byte = 0;
    const unsigned kind = DSPParams::CanSendToHW(record, value, number, byte);
    // Sized for the longer sound message, so either kind fits.
    std::uint8_t message[kSoundMessageBytes];
    const int size = buildLiveMessage(kind, number, byte, deviceByte, message);
    // Any kind other than 1 or 2 yields size 0, and nothing is sent.
    if (size == 0)
        return;
    // With no output set, the lambda is not called and the message goes nowhere.
    withAudioOutput([&](HardwareOutput& o) { o.sendFromAudioThread(message, size); });
}

void HardwareManager::forwardMidi(const juce::MidiBuffer& midi) noexcept {
    if (midi.isEmpty())
        return;
    withAudioOutput([&](HardwareOutput& o) {
        // Each event is passed on separately; with a queue output, one that finds the ring full is
        // dropped while later, smaller ones may still fit.
        for (const juce::MidiMessageMetadata event : midi)
            o.sendFromAudioThread(event.data, event.numBytes);
    });
}
