// sv1host: our own VST3 test host. It loads a built bundle by path through
// the bundle's exports, as a DAW does, and reports, renders, saves and
// restores state and opens the editor.
#include "commands.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace sv1host {

namespace {

// One row of the command table: main matches name exactly against the first word, printUsage and
// usageError print usage, and run receives the words after the command name and returns the
// process exit code.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(const Args&);
};

// main scans this table in order and runs the row whose name equals the command word; the names
// here are all distinct, so at most one runs. The order is also the order of the usage lines that
// help prints.
const Command kCommands[] = {
    {"info", "info BUNDLE", runInfo},
    {"params", "params BUNDLE [--state FILE] [--set ID=VALUE]...", runParams},
    {"render",
     "render BUNDLE -o OUT.wav [--rate HZ] [--block N] [--seconds S] [--note NOTE:VEL:START:END]... "
     "[--midi FILE.mid] [--state FILE] [--set ID=VALUE]...",
     runRender},
    {"save-state", "save-state BUNDLE FILE [--state FILE] [--set ID=VALUE]...", runSaveState},
    {"editor", "editor BUNDLE --seconds S [--size-item 50|75|100] [--grip-drag DX:DY]", runEditor},
    {"controller", "controller BUNDLE [--midi-map CHANNEL:CONTROLLER]...", runController},
    {"snapshot",
     "snapshot BUNDLE -o OUT.png [--part N] [--upper PAGE] [--lower PAGE] [--skin classic|green] [--classic-look] "
     "[--scale S] [--state FILE] [--set ID=VALUE]... [--hold NOTE]... [--views] [--preset BANK:PROGRAM] "
     "[--open banks|programs] [--press]",
     runSnapshot},
    {"direct-render",
     "direct-render BUNDLE -o OUT.wav --seconds S [--rate HZ] [--block N] [--note NOTE:VEL:START:END]... "
     "[--skip-bus-activation] [--events-in-empty-calls flush|buffers] [--setup-block N] [--skip-setup] "
     "[--host-slices N] [--param NAME=VALUE@SECONDS]... [--with-controller] [--filler CALLSxEVENTS[:on]] "
     "[--print-events]",
     runDirectRender},
    {"direct-state", "direct-state BUNDLE --case FILE[@piece=N,size=N,no-size,endless,bypass-on]...", runDirectState},
    {"direct-values", "direct-values BUNDLE --probe NAME", runDirectValues},
    {"direct-calls", "direct-calls BUNDLE [--call NAME]... [--pair-seconds S]", runDirectCalls},
    {"direct-race", "direct-race BUNDLE [--rounds N]", runDirectRace},
    {"state-round", "state-round BUNDLE --seed N...", runStateRound},
    {"idle", "idle BUNDLE [--seconds S]", runIdle},
};

// Prints the usage line of every table row, then the shared notes. main sends it to stdout for
// help (exit 0) and to stderr when no command was given (exit 2).
void printUsage(std::FILE* to) {
    std::fprintf(to, "usage: sv1host COMMAND ARGS\ncommands:\n");
    for (const Command& c : kCommands)
        std::fprintf(to, "  %s\n", c.usage);
    // The defaults stated here are the ones parseRateAndBlock sets (44100, 512) and the tail
    // render adds after the last event (1 s). The exit codes match the returns of failure (1) and
    // usageError (2).
    std::fprintf(
        to, "render writes a 32-bit float stereo WAV (defaults: --rate 44100, --block 512, --seconds until\n"
            "1 s after the last MIDI event); note times are in seconds. params prints one tab-separated line\n"
            "per parameter: index, id, name, normalised value, value text, automatable or fixed.\n"
            "--state restores a component state file before the work, then --set sets a parameter (VST3\n"
            "id or name as params prints them, normalised value 0 to 1). controller creates the component and its\n"
            "edit controller directly, prints the parameters whose start values differ once the controller\n"
            "is given the component state, and the controller's answer to each controller-assignment\n"
            "question. snapshot opens the editor in a\n"
            "window (it needs a display; xvfb-run provides one), shows what was asked and writes the\n"
            "window's image as PNG: --part 0 is the single part, 1 to 8 the instruments of multi mode;\n"
            "pages: upper main, osc1, osc2, filter, global, multi; lower waveenv, filterenv, ampenv,\n"
            "lfos, instrument, calibration, hardware, waveedit, analyzer, randomizer, dev, and preview (a\n"
            "developer's look at displays no page shows yet); --scale 0.5 to 4\n"
            "times the natural size; --hold plays a note (velocity 100) and holds it for 2 s of audio before\n"
            "the editor opens and keeps it sounding in real time while the editor settles; --views shows\n"
            "the graphic views of the part on a developer page of their own;\n"
            "--preset loads program PROGRAM of factory bank BANK (0-5 the sound sets, then the built-in\n"
            "banks) into the single part and --open opens the top bar browser's bank or program list.\n"
            "direct-render drives the component through the VST3 interfaces as a minimal host does: it\n"
            "fills its buffers with a marker before each call and reports the samples left so;\n"
            "--skip-bus-activation never activates a bus, --events-in-empty-calls sends each block's events\n"
            "in a call of no frames first (flush: no buffers; buffers: the output buffers, 0 frames).\n"
            "--setup-block announces that maximum block (default --block; any integer) and goes on\n"
            "whatever the answer; --skip-setup processes straight after initialize; --host-slices cuts\n"
            "every call into calls of at most N frames itself; --param sends a parameter-change point\n"
            "(a VST3 id, or a title with --with-controller, which connects the edit controller; VALUE may\n"
            "be nan or inf); --filler sends CALLS calls of no frames of EVENTS note-offs of note 0 (or\n"
            "note-ons) before the first events; --print-events prints the plug-in's output events.\n"
            "direct-state hands each case's state file to setState of a new instance through a stream that\n"
            "reads at most N bytes at a time, declares another size or none, or goes on for ever (with\n"
            "bypass-on, after its own state with the bypass on), and prints the answer, what the state\n"
            "became and the bypass, then hands the state it saved to another new instance and prints that\n"
            "answer too; direct-values gives every parameter values of no\n"
            "number through the edit controller and in a process call and prints what was taken.\n"
            "direct-calls makes calls a careless host makes (null or negative bus arrays, parameter\n"
            "indices outside the list, bus arrangements the instrument cannot take, a 64-bit call after\n"
            "64-bit processing was refused, a system-exclusive event without bytes), every call or those\n"
            "--call names, and prints each answer and what the call changed; its pairs of set-up calls\n"
            "run on two threads at once for S seconds each (default 1) while a third processes;\n"
            "direct-race processes on one\n"
            "thread while another deactivates, sets up and activates the instance again, N rounds\n"
            "(default 100), and prints what the process calls answered and wrote.\n"
            "state-round sets every parameter to a random value (juce::Random with the seed), saves\n"
            "the state, reads every value, sets others, restores and prints each value that moved.\n"
            "idle loads an instance with its edit controller, ready to process, lets it settle for 8 s,\n"
            "leaves it alone for S seconds (default 10) and prints the CPU time the process took\n"
            "meanwhile.\n"
            "It runs the plug-in with a temporary HOME. Exit codes: 0 done,\n"
            "1 failed, 2 bad command line.\n");
}

} // namespace

// Prints the message, then the usage line of the row named command; a name no row has prints the
// message alone. It returns 2 so that a command can end with return usageError(...).
int usageError(const char* command, const std::string& message) {
    std::fprintf(stderr, "sv1host: %s\n", message.c_str());
    for (const Command& c : kCommands)
        if (std::strcmp(c.name, command) == 0)
            std::fprintf(stderr, "usage: sv1host %s\n", c.usage);
    return 2;
}

// Returns 1, the failed-work exit code; main also routes any std::exception thrown by a command
// through here.
int failure(const std::string& message) {
    std::fprintf(stderr, "sv1host: %s\n", message.c_str());
    return 1;
}

} // namespace sv1host

int main(int argc, char** argv) {
    using namespace sv1host;
    // Without a command word there is nothing to look up, so the usage goes to stderr and the exit
    // is 2.
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    // Help is checked before the table because it is not one of its rows, and it prints to stdout
    // and exits 0.
    if (name == "help" || name == "--help" || name == "-h") {
        printUsage(stdout);
        return 0;
    }
    for (const auto& command : kCommands) {
        if (name != command.name)
            continue;
        // Any std::exception escaping a command becomes exit code 1 with its what() text.
        // Exceptions of other types are not caught here.
        try {
            // The command sees only argv[2] onward, so its own argument parsing never meets the
            // program or command name.
            return command.run(Args(argv + 2, argv + argc));
        } catch (const std::exception& e) {
            return failure(e.what());
        }
    }
    // Reached only when no row matched; this is a command-line error, so exit 2.
    std::fprintf(stderr, "sv1host: unknown command '%s' (try sv1host help)\n", name.c_str());
    return 2;
}
