// The actor's sound natives from bytecode: each reaches the audio subsystem's
// operation with its values in order, a None sound or no audio subsystem
// answers the neutral value, and PlaySound's gates leave its result unwritten.
#include "../Level/ActorNativeTestSupport.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Session/UnEngine.h"
#include "../World/WorldTestSupport.h"

#include <string>

using namespace nativetest;

// Writes every call it receives as one line of text and answers with set values.
class UNativeRecordAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UNativeRecordAudio, UAudioSubsystem, 0, EngineTest)
	std::string Calls;
	// This is what GetViewport answers. The PlaySound test sets it to null to stand for having no
	// listener, so it must be put back before a case that expects a sound to play.
	UViewport* Viewport = nullptr;
	// Values are cut to whole numbers, so -12.f is written as "-12" and a fraction would be lost;
	// the tests therefore pass whole values. The closing semicolon separates calls, so a native
	// that called twice would give "Stop 3 1;Stop 3 1;" and fail the exact comparison.
	void Note(const char* Name, std::initializer_list<double> Values = {})
	{
		Calls += Name;
		for (double V : Values) Calls += " " + std::to_string(static_cast<long long>(V));
		Calls += ";";
	}
	UViewport* GetViewport() override { return Viewport; }
	// The actor and the sound are not written down, so only the five values after them are
	// checked. The answer 1 differs both from the 0 of a refusal and from the 77 of an unwritten
	// result.
	UBOOL PlaySound(AActor*, USound*, BYTE Kind, FLOAT FadeIn, INT FadeCurve, FLOAT MaskingLevel, INT MaskingPersistent) override
	{
		Note("Play", {double(Kind), FadeIn, double(FadeCurve), MaskingLevel, double(MaskingPersistent)});
		return 1;
	}
	UBOOL StopSound(AActor*, USound*, FLOAT FadeTime, INT FadeCurve) override { Note("Stop", {FadeTime, double(FadeCurve)}); return 1; }
	UBOOL IsPlaying(AActor*, USound*) override { Note("IsPlaying"); return 1; }
	// Destroyed comes first in the text although the script gives no value for it: native 1614
	// passes 1, 2 and 3, and the expected text is "StopActor 0 1 2 3;".
	INT StopAllSoundsActor(AActor*, UBOOL Destroyed, UBOOL KeepOwnLoops, FLOAT FadeTime, INT FadeCurve) override
	{
		Note("StopActor", {double(Destroyed), double(KeepOwnLoops), FadeTime, double(FadeCurve)});
		return 0;
	}
	FLOAT GetSoundDuration(INT) override { return 2.5f; }
	FLOAT GetVolumeLineValue(BYTE Kind) override { Note("GetLine", {double(Kind)}); return -6.f; }
	void StopAllSounds() override { Note("StopAll"); }
	void PauseSound() override { Note("PauseOne"); }
	void ResumeSound() override { Note("ResumeOne"); }
	UBOOL IsPlayingAnyActor(USound*) override { Note("AnyActor"); return 1; }
	FLOAT GetSoundPosition(AActor*, USound*) override { Note("Position"); return 0.25f; }
	void SetVolumeLineValue(BYTE Kind, FLOAT Decibels) override { Note("SetLine", {double(Kind), Decibels}); }
	UBOOL StopAllVoicesActor(AActor*, UBOOL IncludeBarks) override { Note("StopVoices", {double(IncludeBarks)}); return 1; }
	void AddSoundRequest(AActor*, USound*, BYTE Kind, FLOAT Delay, FLOAT MaskingLevel, INT MaskingPersistent) override
	{
		Note("Request", {double(Kind), Delay, MaskingLevel, double(MaskingPersistent)});
	}
	void FlushRequests(AActor*) override { Note("Flush"); }
	void SetReverbEffect(INT Effect, AActor*) override { Note("Reverb", {double(Effect)}); }
	void VerifyOcclusion() override { Note("Occlusion"); }
	void PauseAllSounds() override { Note("PauseAll"); }
	void ResumeAllSounds() override { Note("ResumeAll"); }
	void SetLaserMicSession(UBOOL On) override { Note("LaserMic", {double(On)}); }
	void StartFadeOut(FLOAT FadeTime) override { Note("FadeOut", {FadeTime}); }
	// A const method cannot call Note, which changes Calls. The table therefore expects empty text
	// for native 1626, and only the answer 1 shows that the subsystem was asked. The same holds
	// for IsAConversationPlaying and native 1691.
	UBOOL IsGameOver() const override { return 1; }
	void StopAllSoundsType(BYTE Kind) override { Note("StopType", {double(Kind)}); }
	void NotifyAudioEndConversation(UObject*) override { Note("EndConversation"); }
	UBOOL IsAConversationPlaying(UObject*) const override { return 1; }
	void AddMaskingFadeOut(AActor*) override { Note("Masking"); }
	void ChangeActorSoundVolume(AActor*, USound*, INT Value, BYTE Mode) override { Note("Volume", {double(Value), double(Mode)}); }
	void SetSoundDelay(AActor*, USound*, FLOAT Delay, INT Flag) override { Note("Delay", {Delay, double(Flag)}); }
	FLOAT GetAudioValue(BYTE Kind) override { Note("Value", {double(Kind)}); return 3.f; }
	void SetAudioFlag(INT Value) override { Note("Flag", {double(Value)}); }
	void AudioCommand() override { Note("Command"); }
};
IMPLEMENT_CLASS(UNativeRecordAudio)

class UNativeSoundEngine : public UEngine
{
	DECLARE_BASE_CLASS(UNativeSoundEngine, UEngine, 0, EngineTest)
	explicit UNativeSoundEngine(EInternal X) : UEngine(X) {}
	~UNativeSoundEngine() override { DestroyOnce(); }
};
IMPLEMENT_CLASS(UNativeSoundEngine)

// A pawn that keeps the sounds script forwards to it.
class ASoundForwardPawn : public APawn
{
	DECLARE_CLASS(ASoundForwardPawn, APawn, 0, EngineTest)
	INT Forwarded = 0;
	// Only counts, and plays nothing, so a forwarded sound shows here while the recorder's text
	// stays empty.
	void SoundForward(USound*, BYTE) override { ++Forwarded; }
};
IMPLEMENT_CLASS(ASoundForwardPawn)

namespace
{
	class ActorSoundNatives : public ::testing::Test
	{
	protected:
		// Builds the chain that PlaySound's gates look through: the global engine, its audio
		// subsystem, that subsystem's viewport and the viewport's actor. The object system has to
		// be started before the first object is made.
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Engine = worldtest::NewObject<UNativeSoundEngine>();
			Audio = worldtest::NewObject<UNativeRecordAudio>();
			Viewport = worldtest::NewObject<UViewport>();
			Listener = worldtest::NewObject<AActor>();
			Viewport->Actor = Listener;
			Audio->Viewport = Viewport;
			Engine->Audio = Audio;
			// The engine in place before the test is kept so that TearDown can put it back; the
			// natives find the audio subsystem through this global.
			Saved = GTheEngine;
			GTheEngine = Engine;
			Info = worldtest::NewObject<ALevelInfo>();
			Self = worldtest::NewObject<AActor>();
			Self->LevelInfo = Info;
			Sound = worldtest::NewObject<USound>();
			// A negative duration means not yet known, so native 1600 has to ask the subsystem and
			// gets its 2.5.
			Sound->Duration = -1.f;
		}
		void TearDown() override
		{
			// The global goes back first, so it never points at the engine deleted below.
			GTheEngine = Saved;
			// The loop deletes Audio before Engine, so the engine must let go of it first or it
			// would hold a dangling pointer during its own destruction.
			Engine->Audio = nullptr;
			for (UObject* O : std::initializer_list<UObject*>{Audio, Engine, Viewport, Listener, Info, Self, Sound}) worldtest::DeleteObject(O);
		}
		// A None sound is one token with no operand, while a real one is a token followed by the
		// object's 32-bit script handle. Returning Code lets the caller chain the remaining
		// parameters.
		FScriptAssembler& SoundArg(FScriptAssembler& Code, UBOOL bNone)
		{
			if (bNone) return Code.Token(EX_NoObject);
			return Code.Token(EX_ObjectConst).Int(H(Sound));
		}
		// Runs the code on Self; the result slot starts at 77 so that an unwritten result shows.
		template <class T> T Run(FScriptAssembler& Code, AActor* On = nullptr)
		{
			T Result = static_cast<T>(77);
			const FStepOutcome Out = StepOn(On ? On : Self, Code, &Result);
			EXPECT_FALSE(Out.Halted);
			// A native that skips a parameter would stop short of the end here. In a real script,
			// the leftover bytes would then be run as code.
			EXPECT_EQ(Out.CodeAt, Code.Size()) << "every parameter read";
			return Result;
		}
		// The parameters are the sound, then 3, 2, 4, 5 and 6, then the forward switch. The five
		// numbers all differ, so two swapped parameters would show in the recorded text.
		FScriptAssembler PlaySoundCode(UBOOL bNone, UBOOL bForward)
		{
			FScriptAssembler Code;
			Code.Native(264);
			SoundArg(Code, bNone).ByteConst(3).IntConst(2).ByteConst(4).IntConst(5).IntConst(6);
			Code.Token(bForward ? EX_True : EX_False).EndParms();
			return Code;
		}
		UNativeSoundEngine* Engine = nullptr;
		UNativeRecordAudio* Audio = nullptr;
		UViewport* Viewport = nullptr;
		AActor* Listener = nullptr;
		ALevelInfo* Info = nullptr;
		AActor* Self = nullptr;
		USound* Sound = nullptr;
		UEngine* Saved = nullptr;
	};

	TEST_F(ActorSoundNatives, EachNativeHandsItsValuesOnInOrder)
	{
		// Parms stays empty for a native without parameters. Calls is the exact text expected from
		// the recorder, and Result is 77 where the native writes no result.
		struct FCase { INT Native; std::function<void(FScriptAssembler&)> Parms; const char* Calls; INT Result; };
		const FCase Cases[] = {
			{1601, [this](FScriptAssembler& C) { SoundArg(C, 0); }, "IsPlaying;", 1},
			{1602, [this](FScriptAssembler& C) { SoundArg(C, 0).IntConst(3).ByteConst(1); }, "Stop 3 1;", 1},
			{1603, [this](FScriptAssembler& C) { SoundArg(C, 0); }, "AnyActor;", 1},
			{1605, [](FScriptAssembler& C) { C.IntConst(2).FloatConst(-12.f); }, "SetLine 2 -12;", 77},
			{1607, [](FScriptAssembler& C) { C.IntConst(1); }, "StopVoices 1;", 1},
			{1608, nullptr, "StopAll;", 77},
			{1609, [this](FScriptAssembler& C) { SoundArg(C, 0).ByteConst(7).IntConst(1).IntConst(2).IntConst(3); }, "Request 7 1 2 3;", 77},
			{1610, [](FScriptAssembler& C) { C.ByteConst(9); }, "Reverb 9;", 77},
			{1611, nullptr, "Occlusion;", 77},
			{1614, [](FScriptAssembler& C) { C.IntConst(1).IntConst(2).ByteConst(3); }, "StopActor 0 1 2 3;", 77},
			{1618, [](FScriptAssembler& C) { C.Token(EX_False); }, "PauseAll;", 77},
			{1618, [](FScriptAssembler& C) { C.Token(EX_True); }, "PauseOne;", 77},
			{1619, [](FScriptAssembler& C) { C.Token(EX_False); }, "ResumeAll;", 77},
			{1619, [](FScriptAssembler& C) { C.Token(EX_True); }, "ResumeOne;", 77},
			{1622, [](FScriptAssembler& C) { C.IntConst(1); }, "LaserMic 1;", 77},
			{1624, nullptr, "Flush;", 77},
			{1625, [](FScriptAssembler& C) { C.IntConst(4); }, "FadeOut 4;", 77},
			{1626, nullptr, "", 1},
			{1627, [this](FScriptAssembler& C) { SoundArg(C, 0).IntConst(-3).ByteConst(2); }, "Volume -3 2;", 77},
			{1629, [this](FScriptAssembler& C) { SoundArg(C, 0).FloatConst(2.f).IntConst(1); }, "Delay 2 1;", 77},
			{1668, [](FScriptAssembler& C) { C.Token(EX_True); }, "Flag 1;", 77},
			{1688, [](FScriptAssembler& C) { C.ByteConst(5); }, "StopType 5;", 77},
			{1690, nullptr, "EndConversation;", 77},
			{1691, nullptr, "", 1},
			{1698, nullptr, "Masking;", 77},
			{1975, nullptr, "Command;", 77},
		};
		for (const FCase& C : Cases)
		{
			// Without this the text of earlier rows would pile up and every later comparison would
			// fail.
			Audio->Calls.clear();
			FScriptAssembler Code;
			Code.Native(C.Native);
			// Calling an empty std::function throws, so rows with nullptr must be skipped here.
			if (C.Parms) C.Parms(Code);
			Code.EndParms();
			// Only the low byte is compared. The starting value 77 fits in one byte, so an
			// unwritten slot still reads as 77 after the mask.
			EXPECT_EQ(Run<INT>(Code) & 0xFF, C.Result) << C.Native;
			EXPECT_EQ(Audio->Calls, C.Calls) << C.Native;
		}
		// The float answers.
		struct FFloatCase { INT Native; std::function<void(FScriptAssembler&)> Parms; FLOAT Result; };
		// These run in their own loop because the result slot has to be a FLOAT. Only the answers
		// are compared, not the recorded text.
		const FFloatCase Floats[] = {
			{1600, [this](FScriptAssembler& C) { SoundArg(C, 0); }, 2.5f},
			{1604, [this](FScriptAssembler& C) { SoundArg(C, 0); }, 0.25f},
			{1606, [](FScriptAssembler& C) { C.IntConst(4); }, -6.f},
			{1632, [](FScriptAssembler& C) { C.ByteConst(1); }, 3.f},
		};
		for (const FFloatCase& C : Floats)
		{
			FScriptAssembler Code;
			Code.Native(C.Native);
			// Each row of this table has parameters, so no check for an empty function is needed;
			// a new row without any would need one.
			C.Parms(Code);
			Code.EndParms();
			EXPECT_FLOAT_EQ(Run<FLOAT>(Code), C.Result) << C.Native;
		}
	}

	TEST_F(ActorSoundNatives, ANoneSoundOrNoAudioGivesTheNeutralAnswerWithoutAsking)
	{
		for (INT Native : {1601, 1602, 1603, 1604, 1609})
		{
			Audio->Calls.clear();
			FScriptAssembler Code;
			Code.Native(Native);
			SoundArg(Code, 1);
			// The values after a None sound still have to be in the bytecode, because Run expects
			// the native to read all its parameters even when it then does nothing.
			if (Native == 1602) Code.IntConst(0).ByteConst(0);
			if (Native == 1609) Code.ByteConst(0).IntConst(0).IntConst(0).IntConst(0);
			Code.EndParms();
			const INT Got = Run<INT>(Code);
			// Native 1609 has no result and leaves 77 in the slot, so it is left out. Native 1604
			// answers a float, but 0.0 has all bits clear and so also reads as the integer 0.
			if (Native != 1609) EXPECT_EQ(Got, 0) << Native;
			EXPECT_EQ(Audio->Calls, "") << Native;
		}
		// Only the engine's pointer is cleared. The recorder itself lives on in the fixture, and
		// TearDown still deletes it.
		Engine->Audio = nullptr;
		for (INT Native : {1601, 1606, 1626, 1691})
		{
			FScriptAssembler Code;
			Code.Native(Native);
			if (Native == 1601) SoundArg(Code, 0);
			if (Native == 1606) Code.IntConst(1);
			Code.EndParms();
			// With the recorder in place 1601, 1626 and 1691 answer 1 and 1606 answers -6, so a 0
			// here can only come from the missing subsystem.
			EXPECT_EQ(Run<INT>(Code), 0) << Native;
		}
	}

	TEST_F(ActorSoundNatives, PlaySoundPassesItsGatesOrLeavesItsResultUnwritten)
	{
		FScriptAssembler Played = PlaySoundCode(0, 0);
		EXPECT_EQ(Run<INT>(Played), 1);
		// The script's 2 reaches FadeIn and its 5 reaches MaskingLevel, so both integers arrive as
		// floats. The forward switch is used up by the native and is not passed on.
		EXPECT_EQ(Audio->Calls, "Play 3 2 4 5 6;");
		struct FCase { const char* What; std::function<void()> Arrange; };
		// Each row closes one gate. The first arranges nothing because its None sound is put into
		// the bytecode by the loop below.
		const FCase Gates[] = {
			{"a None sound", [] {}},
			{"the level's sound gate", [this] { Info->LevelFlags |= LIF_NoScriptSounds; }},
			{"a listener without an actor", [this] { Viewport->Actor = nullptr; }},
			{"no listener", [this] { Audio->Viewport = nullptr; }},
		};
		for (const FCase& C : Gates)
		{
			// Everything is opened again before each row, so that a row fails only by its own gate
			// and not by one left closed by the row before.
			Info->LevelFlags = 0;
			Viewport->Actor = Listener;
			Audio->Viewport = Viewport;
			C.Arrange();
			Audio->Calls.clear();
			// The first row is known by its address, which works because C is a reference into the
			// array. It must stay first, or another row would get the None sound.
			FScriptAssembler Code = PlaySoundCode(&C == &Gates[0], 0);
			EXPECT_EQ(Run<INT>(Code), 77) << C.What;
			EXPECT_EQ(Audio->Calls, "") << C.What;
		}
		// The last row left the viewport null. It has to be restored, or the next case would stop
		// at that gate and leave 77 instead of answering 0.
		Info->LevelFlags = 0;
		Viewport->Actor = Listener;
		Audio->Viewport = Viewport;
		// An actor being destroyed reaches nothing and answers 0.
		Self->ActorFlags1 |= AF1_PendingDestroy;
		Audio->Calls.clear();
		FScriptAssembler Dying = PlaySoundCode(0, 0);
		EXPECT_EQ(Run<INT>(Dying), 0);
		EXPECT_EQ(Audio->Calls, "");
		// Self is used again at the end of this test and must then be able to play.
		Self->ActorFlags1 &= ~AF1_PendingDestroy;
		// A pawn forwards when asked; other actors play.
		ASoundForwardPawn* Pawn = worldtest::NewObject<ASoundForwardPawn>();
		// The flag is set by hand here; the test does not count on the class alone to mark the
		// actor as a pawn.
		Pawn->ActorFlags2 |= AF2_IsPawn;
		Pawn->LevelInfo = Info;
		Audio->Calls.clear();
		FScriptAssembler Forward = PlaySoundCode(0, 1);
		// Forwarding leaves the result unwritten, just as a closed gate does, so the counter below
		// is what tells the two apart.
		EXPECT_EQ(Run<INT>(Forward, Pawn), 77);
		EXPECT_EQ(Pawn->Forwarded, 1);
		EXPECT_EQ(Audio->Calls, "");
		FScriptAssembler NotForwarded = PlaySoundCode(0, 1);
		EXPECT_EQ(Run<INT>(NotForwarded), 1) << "an actor that is no pawn plays what it is asked to forward";
		// TearDown does not know this pawn, so the test deletes it itself.
		worldtest::DeleteObject(Pawn);
	}
}
