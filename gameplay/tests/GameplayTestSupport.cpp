/*
 * Supplies the single definitions behind two classes declared in the header.
 */
#include "GameplayTestSupport.h"

IMPLEMENT_CLASS(AGameplayTestLevelInfo)
IMPLEMENT_CLASS(AGameplayTestObject)
