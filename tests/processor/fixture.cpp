#include "fixture.h"

namespace sv1test {

namespace {

// JUCE's message manager and GUI singletons, alive for the whole run.
class JuceEnvironment : public ::testing::Environment {
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

[[maybe_unused]] ::testing::Environment* const kJuce = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

} // namespace

void ProcessorTest::SetUp() { removeUserFiles(); }

} // namespace sv1test
