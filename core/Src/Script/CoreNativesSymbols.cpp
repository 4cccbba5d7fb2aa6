// The core package's tables of natives bound by name: "int" + the class's
// native name + "exec" + the function's name.
#include "core/Object/NativeRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "core/Base/Strings.h"
#include "core/Object/CoreClasses.h"

// One list feeds both the declarations and the lookup table below, so the two can't drift apart. A
// name added here needs a global definition with the handler signature, or the program won't link.
// A // comment inside the list would swallow the entries after it, because the backslashes join
// the lines before comments are removed.
#define CORE_OBJECT_NATIVES(X) \
	X(execLocalVariable) X(execInstanceVariable) X(execDefaultVariable) X(execArrayElement) \
	X(execDynArrayElement) X(execBoolVariable) X(execLet) X(execLetBool) X(execStructMember) \
	X(execStructCmpEq) X(execStructCmpNe) X(execVirtualFunction) X(execFinalFunction) X(execGlobalFunction) \
	X(execNativeParm) X(execGotoState) X(execGotoLabel) X(execIsInState) X(execGetStateName) X(execEnable) \
	X(execDisable) X(execDynArrayLength) X(execDynArrayInsert) X(execDynArrayRemove) \
	X(execHighNative1) X(execHighNative2) X(execHighNative3) X(execHighNative4) X(execHighNative5) \
	X(execHighNative6) X(execHighNative7) X(execHighNative8) X(execHighNative9) X(execHighNative10) \
	X(execHighNative11) X(execHighNative12) X(execHighNative13) X(execHighNative14) X(execHighNative15) \
	X(execIntConst) X(execFloatConst) X(execStringConst) X(execUnicodeStringConst) X(execObjectConst) \
	X(execNameConst) X(execRotationConst) X(execVectorConst) X(execByteConst) X(execIntZero) X(execIntOne) \
	X(execTrue) X(execFalse) X(execNoObject) X(execIntConstByte) X(execNothing) X(execEndFunctionParms) \
	X(execDebugMarker) X(execJump) X(execJumpIfNot) X(execStop) X(execAssert) X(execCase) X(execSwitch) \
	X(execEatString) X(execSelf) X(execContext) X(execClassContext) X(execPrimitiveCast) X(execIterator) \
	X(execHighNative0) \
	X(execNot_PreBool) X(execEqualEqual_BoolBool) X(execNotEqual_BoolBool) X(execAndAnd_BoolBool) \
	X(execXorXor_BoolBool) X(execOrOr_BoolBool) X(execMultiplyEqual_ByteByte) X(execDivideEqual_ByteByte) \
	X(execAddEqual_ByteByte) X(execSubtractEqual_ByteByte) X(execAddAdd_PreByte) X(execSubtractSubtract_PreByte) \
	X(execAddAdd_Byte) X(execSubtractSubtract_Byte) X(execComplement_PreInt) X(execSubtract_PreInt) \
	X(execMultiply_IntInt) X(execDivide_IntInt) X(execAdd_IntInt) X(execSubtract_IntInt) X(execLessLess_IntInt) \
	X(execGreaterGreater_IntInt) X(execGreaterGreaterGreater_IntInt) X(execLess_IntInt) X(execGreater_IntInt) \
	X(execLessEqual_IntInt) X(execGreaterEqual_IntInt) X(execEqualEqual_IntInt) X(execNotEqual_IntInt) \
	X(execAnd_IntInt) X(execXor_IntInt) X(execOr_IntInt) X(execMultiplyEqual_IntFloat) X(execDivideEqual_IntFloat) \
	X(execAddEqual_IntInt) X(execSubtractEqual_IntInt) X(execAddAdd_PreInt) X(execSubtractSubtract_PreInt) \
	X(execAddAdd_Int) X(execSubtractSubtract_Int) X(execRand) X(execMin) X(execMax) X(execClamp) \
	X(execSubtract_PreFloat) X(execMultiplyMultiply_FloatFloat) X(execMultiply_FloatFloat) X(execDivide_FloatFloat) \
	X(execPercent_FloatFloat) X(execAdd_FloatFloat) X(execSubtract_FloatFloat) X(execLess_FloatFloat) \
	X(execGreater_FloatFloat) X(execLessEqual_FloatFloat) X(execGreaterEqual_FloatFloat) X(execEqualEqual_FloatFloat) \
	X(execNotEqual_FloatFloat) X(execComplementEqual_FloatFloat) X(execMultiplyEqual_FloatFloat) \
	X(execDivideEqual_FloatFloat) X(execAddEqual_FloatFloat) X(execSubtractEqual_FloatFloat) X(execAbs) X(execSin) \
	X(execCos) X(execTan) X(execAtan) X(execExp) X(execLoge) X(execSqrt) X(execSquare) X(execAsin) X(execAcos) \
	X(execPow) X(execFMin) X(execFMax) X(execFRand) X(execLocalFRand) X(execFClamp) X(execLerp) X(execSmerp) \
	X(execConcat_StringString) X(execAt_StringString) X(execLess_StringString) X(execGreater_StringString) \
	X(execLessEqual_StringString) X(execGreaterEqual_StringString) X(execEqualEqual_StringString) \
	X(execNotEqual_StringString) X(execComplementEqual_StringString) X(execLen) X(execInStr) X(execMid) X(execLeft) \
	X(execRight) X(execCaps) X(execChr) X(execAsc) \
	X(execByteToInt) X(execByteToBool) X(execByteToFloat) X(execIntToByte) X(execIntToBool) X(execIntToFloat) \
	X(execBoolToByte) X(execBoolToInt) X(execBoolToFloat) X(execFloatToByte) X(execFloatToInt) X(execFloatToBool) \
	X(execStringToByte) X(execStringToInt) X(execStringToBool) X(execStringToFloat) X(execByteToString) \
	X(execIntToString) X(execBoolToString) X(execFloatToString) \
	X(execNew) X(execMetaCast) X(execDynamicCast) \
	X(execSubtract_PreVector) X(execMultiply_VectorFloat) X(execMultiply_FloatVector) X(execMultiply_VectorVector) \
	X(execDivide_VectorFloat) X(execAdd_VectorVector) X(execSubtract_VectorVector) X(execLessLess_VectorRotator) \
	X(execGreaterGreater_VectorRotator) X(execEqualEqual_VectorVector) X(execNotEqual_VectorVector) \
	X(execDot_VectorVector) X(execCross_VectorVector) X(execMultiplyEqual_VectorFloat) \
	X(execMultiplyEqual_VectorVector) X(execDivideEqual_VectorFloat) X(execAddEqual_VectorVector) \
	X(execSubtractEqual_VectorVector) X(execVSize) X(execVSize2D) X(execNormal) X(execMirrorVectorByNormal) \
	X(execVRand) X(execInvert) X(execEqualEqual_RotatorRotator) X(execNotEqual_RotatorRotator) \
	X(execMultiply_RotatorFloat) X(execMultiply_FloatRotator) X(execDivide_RotatorFloat) \
	X(execMultiplyEqual_RotatorFloat) X(execDivideEqual_RotatorFloat) X(execAdd_RotatorRotator) \
	X(execSubtract_RotatorRotator) X(execAddEqual_RotatorRotator) X(execSubtractEqual_RotatorRotator) \
	X(execGetAxes) X(execGetUnAxes) X(execRotRand) X(execNormalize) X(execOrthoRotation) X(execDampFloat) \
	X(execDampInt) X(execDampVec) X(execBias) X(execBiasedRand) X(execGain) \
	X(execRotatorToVector) X(execStringToVector) X(execStringToRotator) X(execVectorToBool) \
	X(execVectorToRotator) X(execRotatorToBool) X(execVectorToString) X(execRotatorToString) \
	X(execEqualEqual_NameName) X(execNotEqual_NameName) X(execEqualEqual_ObjectObject) \
	X(execNotEqual_ObjectObject) X(execIsA) X(execClassIsChildOf) X(execLog) X(execWarn) X(execSaveConfig) \
	X(execStaticSaveConfig) X(execResetConfig) X(execGetEnum) X(execFindObject) X(execDynamicLoadObject) \
	X(execGetPropertyText) X(execSetPropertyText) X(execLocalize) X(execObjectToBool) X(execNameToBool) \
	X(execObjectToString) X(execNameToString)

// Gives each listed name the handler signature, so that the table can take its address without
// including the files that define it.
#define DECLARE_CORE_SYMBOL(Name) void Name(UObject* Self, FScriptFrame& Stack, void* Result);
// This expansion has to stay at global scope. Inside the unnamed namespace below, the names would
// declare separate internal functions, and the table would no longer refer to the real natives.
CORE_OBJECT_NATIVES(DECLARE_CORE_SYMBOL)
void execCommandletMain(UObject* Self, FScriptFrame& Stack, void* Result);

namespace
{
// #Name turns the listed name into text, which joins the literal before it: execIsA gives the key
// "intUObjectexecIsA", made of "int", "UObject" and "execIsA", paired with &execIsA.
#define CORE_SYMBOL_ENTRY(Name) {TEXT("intUObject" #Name), &Name},
	// The null pair closes the table. No count is passed to the lookup along with it, so the pair
	// has to stay last.
	FNativeSymbol GCoreObjectSymbols[] = {CORE_OBJECT_NATIVES(CORE_SYMBOL_ENTRY){nullptr, nullptr}};
	// Written by hand because the macro can't produce it: the class part is UCommandlet rather
	// than UObject, and the script name execMain differs from the C++ name execCommandletMain. It
	// ends with a null pair like the table above.
	FNativeSymbol GCoreCommandletSymbols[] = {{TEXT("intUCommandletexecMain"), &execCommandletMain}, {nullptr, nullptr}};
}

// Script calling a commandlet's Main reaches the C++ one, which a commandlet
// class may replace.
void execCommandletMain(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Receives the command line that script passes as the single parameter.
	FString Parms;
	// The operand and then the end of the list are consumed before Self is looked at. A call on an
	// object that is no commandlet therefore still leaves the stream behind its parameters, where
	// the caller goes on reading.
	appStepOperand(Stack, Stack.Object, Parms);
	Stack.FinishParms();
	// The IsA test has to come before the static_cast, which checks nothing itself. A null Self or
	// an object of another class gives a null Commandlet.
	UCommandlet* Commandlet = Self && Self->IsA(UCommandlet::StaticClass()) ? static_cast<UCommandlet*>(Self) : nullptr;
	// Without a commandlet nothing runs and the answer is 0, which the script can't tell from a
	// Main that returned 0.
	const INT Answer = Commandlet ? Commandlet->Main(*Parms) : 0;
	// Result may be null when the caller drops the value. Main has already run by then, so its
	// effects don't depend on whether the answer is used.
	if (Result) *static_cast<INT*>(Result) = Answer;
}

// Takes the full key, such as "intUObjectexecLog"; the bare function name "execLog" is not an
// entry of the table.
FNativeHandler* appFindCoreNativeSymbol(const TCHAR* Symbol)
{
	return appFindNativeSymbolIn(GCoreObjectSymbols, Symbol);
}

// Commandlet symbols have a table and a finder of their own: "intUCommandletexecMain" is not among
// the entries that appFindCoreNativeSymbol searches, so a caller has to ask here for it.
FNativeHandler* appFindCoreCommandletSymbol(const TCHAR* Symbol)
{
	return appFindNativeSymbolIn(GCoreCommandletSymbols, Symbol);
}
