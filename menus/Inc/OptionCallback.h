#pragma once
// What the option popup and the context menu tell the row or page that opened
// them: the chosen, the dismissed and the highlighted entry.
#include "core/Base/Strings.h"

#include <cstdint>

class IOptionCallback
{
public:
	virtual ~IOptionCallback() = default;
	// Index is the list row, Value the row's own value, Text its text (or the typed text).
	virtual void OnOptionAccept(int16_t Index, int32_t Value, const FString& Text) = 0;
	virtual void OnOptionCancel(int16_t Index, int32_t Value, const FString& Text) = 0;
	virtual void OnOptionHighlight(int16_t Index, int32_t Value, const FString& Text) { (void)Index; (void)Value; (void)Text; }
	// Whether an empty typed value is a value.
	virtual bool IsEmptyValueAllowed() const { return false; }
};
