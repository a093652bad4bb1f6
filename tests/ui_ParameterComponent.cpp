/*
 * Checks how a parameter widget trades values with its delegate: what the base delegate answers,
 * when setting a value repaints, when a pull counts as a change, and how far a refresh descends a
 * component tree. An update asks the delegate's getValue first, passes a differing value through
 * setValueAndRepaint, and calls valueChanged only if the caller asked for that. The recording
 * delegate logs these calls as text, so tests can compare their order as well as their content.
 * Repaints of the fixture's widgets add up in one shared counter.
 */
#include "ui/framework/RMParameterComponent.h"

#include "support/JucePrinters.h"
#include "support/ParameterWidgetTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vamel
{
namespace
{

// Parameter values by index; records every call it receives.
class RecordingDelegate : public RMParameterDelegate
{
public:
    void valueChanged(RMParameterComponent* component, int index, float value) override
    {
        // std::to_string writes a float with six decimals, so 0.5f is logged as "0.500000" and
        // expected strings must use that form.
        calls.push_back("valueChanged " + std::to_string(index) + " " + std::to_string(value));
        lastComponent = component;
    }

    float getValue(int index) override
    {
        calls.push_back("getValue " + std::to_string(index));
        // An index that was never set is inserted as 0.0f, so a query cannot fail.
        return values[index];
    }

    std::map<int, float> values;
    std::vector<std::string> calls;
    RMParameterComponent* lastComponent = nullptr;
};

class ParameterComponentTest : public ::testing::Test
{
protected:
    // A visible widget whose repaints are counted in repaints.
    std::unique_ptr<RMParameterComponent> makeWidget(int index, RMParameterDelegate* delegate)
    {
        auto widget = std::make_unique<RMParameterComponent>();
        widget->setBounds(0, 0, 20, 20);
        widget->setParameterIndex(index);
        widget->setDelegate(delegate);
        // Attached after bounds, index and delegate are set, so repaints caused by the setup stay
        // out of the count.
        testing::countRepaints(*widget, repaints);
        return widget;
    }

    // Components need JUCE's GUI running. Widgets local to a test body are destroyed before the
    // fixture's members, so this and the counter outlive them.
    juce::ScopedJuceInitialiser_GUI juce;
    int repaints = 0;
};

TEST(ParameterDelegateTest, BaseDelegateReportsZeroAndPlaceholderTexts)
{
    RMParameterDelegate delegate;
    EXPECT_EQ(delegate.getValueText(3), "strVal");
    EXPECT_EQ(delegate.getParameterID(12), "PAR12");
    EXPECT_EQ(delegate.getParameterID(-1), "PAR-1");
    EXPECT_EQ(delegate.getDefaultValue(4), 0.0f);
    EXPECT_EQ(delegate.getValue(4), 0.0f);
}

TEST_F(ParameterComponentTest, NewWidgetIsUnboundAtZero)
{
    RMParameterComponent widget;
    EXPECT_EQ(widget.getParameterIndex(), -1);
    EXPECT_EQ(widget.getValue(), 0.0f);
    EXPECT_EQ(widget.getDelegate(), nullptr);
    EXPECT_FALSE(widget.updateFromDelegate(true));
}

TEST_F(ParameterComponentTest, SetValueRepaintsOnlyWhenAskedAndAlwaysThroughSetValueAndRepaint)
{
    auto widget = makeWidget(0, nullptr);

    widget->setValue(0.5f, false);
    EXPECT_EQ(widget->getValue(), 0.5f);
    EXPECT_EQ(repaints, 0);

    // The value is already 0.5, yet this still repaints: there is no equality check on this path.
    widget->setValueAndRepaint(0.5f);
    EXPECT_EQ(repaints, 1);

    // Index 7 is not the widget's own 0. The value is taken anyway and the index stays as it was.
    widget->setParameterValue(7, 0.25f);
    EXPECT_EQ(widget->getCurrentValue(), 0.25f);
    EXPECT_EQ(widget->getParameterIndex(), 0);
    EXPECT_EQ(repaints, 2);
}

TEST_F(ParameterComponentTest, UpdateFromDelegateTakesOnlyChangedValues)
{
    RecordingDelegate delegate;
    delegate.values[3] = 0.25f;
    auto widget = makeWidget(3, &delegate);
    widget->setValue(0.25f, false);

    EXPECT_FALSE(widget->updateFromDelegate(true));
    EXPECT_EQ(repaints, 0);
    // Notification was asked for, but an equal value ends the update after the query.
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "getValue 3" });

    delegate.calls.clear();
    delegate.values[3] = 0.75f;
    EXPECT_TRUE(widget->updateFromDelegate(false));
    EXPECT_EQ(widget->getValue(), 0.75f);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "getValue 3" });

    delegate.calls.clear();
    delegate.values[3] = 0.5f;
    EXPECT_TRUE(widget->updateFromDelegate(true));
    // The pull comes first, then the report. The extra parentheses keep the macro from splitting
    // the list at its comma.
    EXPECT_EQ(delegate.calls, (std::vector<std::string> { "getValue 3", "valueChanged 3 0.500000" }));
    EXPECT_EQ(delegate.lastComponent, widget.get());
}

TEST_F(ParameterComponentTest, NotANumberNeverEqualsTheShownValue)
{
    RecordingDelegate delegate;
    // NaN compares unequal even to itself, so the second update with the same NaN still counts as
    // a change.
    delegate.values[0] = std::nanf("");
    auto widget = makeWidget(0, &delegate);

    EXPECT_TRUE(widget->updateFromDelegate(false));
    EXPECT_TRUE(widget->updateFromDelegate(false));
    EXPECT_TRUE(std::isnan(widget->getValue()));
}

TEST_F(ParameterComponentTest, UpdateGoesThroughTheWidgetsOwnOverride)
{
    struct SteppedWidget : RMParameterComponent
    {
        // Rounds to the nearest quarter: 0.3 * 4 = 1.2, rounded to 1, gives 0.25.
        void setValueAndRepaint(float newValue) override { setValue(std::round(newValue * 4.0f) / 4.0f, false); }
    };

    RecordingDelegate delegate;
    delegate.values[1] = 0.3f;
    SteppedWidget widget;
    widget.setParameterIndex(1);
    widget.setDelegate(&delegate);

    EXPECT_TRUE(widget.updateFromDelegate(true));
    EXPECT_EQ(widget.getValue(), 0.25f);
    // The report carries the value the widget stored, 0.25, not the 0.3 that was pulled.
    EXPECT_EQ(delegate.calls.back(), "valueChanged 1 0.250000");
}

TEST_F(ParameterComponentTest, RefreshReachesBoundWidgetsButNotBelowWidgets)
{
    RecordingDelegate delegate;
    for (int i = 0; i < 5; ++i)
        delegate.values[i] = 0.1f * static_cast<float>(i + 1);
    delegate.values[-2] = 0.9f;

    juce::Component root, container, deeper;
    auto inContainer = makeWidget(0, &delegate);
    auto inDeeper = makeWidget(1, &delegate);
    auto unbound = makeWidget(-1, &delegate);
    auto belowUnbound = makeWidget(2, &delegate);
    auto bound = makeWidget(3, &delegate);
    auto belowBound = makeWidget(4, &delegate);
    auto multi = makeWidget(-2, &delegate);

    root.addAndMakeVisible(container);
    container.addAndMakeVisible(*inContainer);
    container.addAndMakeVisible(deeper);
    deeper.addAndMakeVisible(*inDeeper);
    root.addAndMakeVisible(*unbound);
    unbound->addAndMakeVisible(*belowUnbound);
    root.addAndMakeVisible(*bound);
    bound->addAndMakeVisible(*belowBound);
    root.addAndMakeVisible(*multi);

    refreshParameterWidgets(root);

    EXPECT_FLOAT_EQ(inContainer->getValue(), 0.1f);
    EXPECT_FLOAT_EQ(inDeeper->getValue(), 0.2f);
    EXPECT_FLOAT_EQ(bound->getValue(), 0.4f);
    // Index -2 is negative yet refreshed; the widget left out is the one at -1.
    EXPECT_FLOAT_EQ(multi->getValue(), 0.9f);
    EXPECT_EQ(unbound->getValue(), 0.0f);
    EXPECT_EQ(belowUnbound->getValue(), 0.0f);
    EXPECT_EQ(belowBound->getValue(), 0.0f);

    // A refresh pulls values without reporting them back.
    for (const auto& call : delegate.calls)
        EXPECT_EQ(call.rfind("getValue", 0), 0u) << call;

    // Indices 0, 1, 3 and -2 are asked once each. The count matters because a query for -1 would
    // return 0.0f and leave the unbound widget looking untouched.
    EXPECT_EQ(delegate.calls.size(), 4u);
}
} // namespace
} // namespace vamel
