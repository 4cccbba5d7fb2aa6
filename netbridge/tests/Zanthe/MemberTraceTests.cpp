// Tracing a game object's members: single values as text, everything else
// refused.
#include "Zanthe/GameNetTestSupport.h"
#include "netbridge/Zanthe/BindingArray.h"
#include "netbridge/Zanthe/MemberTrace.h"
#include "netbridge/Zanthe/PlayerInformation.h"
#include "netbridge/Zanthe/PlayerInput.h"

#include <string>

namespace {

using namespace GameNetTest;
using namespace GameNet;

TEST_F(GameClassesFixture, MembersTraceAsTextAndOnlySingleValuesDo) {
    auto player = Make<PlayerInformation>(PlayerInformationOffset);
    player->m_repData.m_szName = "Ann";
    player->m_repData.m_bReady = true;
    auto input = Make<PlayerInput>(PlayerInputOffset);
    // Values are recorded for a step and become current only when that step is executed. Turn and
    // KeyPressState go to step 1, LookUp to step 2.
    input->m_dsAxis.SetFloat(PlayerInput::Turn, 0.5f, 1);
    // The top bit is set on purpose. The trace prints the value as signed, so 0x80000010 comes out
    // as -2147483648 + 16 = -2147483632.
    input->m_controllerInput.SetValue(PlayerInput::KeyPressState, 0x80000010u, 1);
    input->m_dsAxis.SetFloat(PlayerInput::LookUp, 2.0f, 2);
    // Executes step 1 alone, so Turn reads 0.5 while LookUp still shows its starting zero.
    input->StepDatasets(1);
    auto bindings = Make<BindingArray>(BindingArrayOffset);
    // A null text is traced as an empty string, so the result, not the text, tells a refusal.
    // Arrays, event queues, unknown names and a member asked for under the wrong dataset are
    // refused.
    struct Case {
        const ReplicatedObject* object;
        const char* dataSet;
        const char* member;
        bool traced;
        const char* text;
    } cases[] = {
        {player.get(), "m_repData", "m_iPing", true, "-1"},
        {player.get(), "m_repData", "m_szName", true, "Ann"},
        {player.get(), "m_repData", "m_szIdentity", true, ""},
        {player.get(), "m_repData", "m_bReady", true, "1"},
        {player.get(), "m_repData", "m_arrLoadOut", false, ""},
        {player.get(), "m_repData", "m_nothing", false, ""},
        {player.get(), "m_other", "m_iPing", false, ""},
        {input.get(), "m_dsAxis", "Turn", true, "0.500000"},
        // Recorded for step 2, not yet executed: the current value stays.
        {input.get(), "m_dsAxis", "LookUp", true, "0.000000"},
        {input.get(), "m_controllerInput", "KeyPressState", true, "-2147483632"},
        {input.get(), "m_dsKeyInputQueues", "NetKeyEvent", false, ""},
        {input.get(), "m_misc", "Turn", false, ""},
        {bindings.get(), "m_repData", "m_arrBindings", false, ""},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so text from an earlier one cannot pass for this one's.
        std::string out;
        EXPECT_EQ(TraceMember(*c.object, c.dataSet, c.member, out), c.traced) << c.member;
        // The text is compared only when the member was traced; for a refusal the output is left
        // unchecked.
        if (c.traced) {
            EXPECT_EQ(out, c.text) << c.member;
        }
    }
}

}  // namespace
