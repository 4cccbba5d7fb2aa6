#pragma once
// The text chat between the two players of a co-operative session, as the
// lobby and the co-operative pause pages carry it: a line typed here shows in
// this station's box and goes to the other station's queue; the other's lines
// are read from it each frame. The speaker's name is marked with characters
// of value 2 for the box's formatter. Whatever arrives is cleaned of control
// characters and cut to size, and the box keeps only the latest lines.
#include "menus/LanSession.h"

#include "core/Base/CoreTypes.h"

#include <deque>
#include <string>

class CSessionChat
{
public:
	static constexpr char16_t NameMark = 2;
	static constexpr size_t MaxNameChars = 32;
	static constexpr size_t MaxTextChars = 200;
	static constexpr size_t MaxLines = 64;
	static constexpr FLOAT HoldSeconds = 3.0f;

	explicit CSessionChat(FLanSessionService& InSession) : Session(InSession) {}

	// The typed text from the sender's name; false when nothing was sent.
	bool Send(const std::u16string& Sender, const std::u16string& Text);
	// One frame: the hold runs down, else the other station's lines are read.
	void Update(FLOAT Seconds);
	void StartHold() { Hold = HoldSeconds; }
	void EndHold() { Hold = 0.0f; }
	bool IsHeld() const { return Hold > 0.0f; }
	void Clear() { Lines.clear(); }
	// The box's text: the kept lines in order.
	std::u16string GetText() const;
	size_t LineCount() const { return Lines.size(); }

	// A line in the chat's form: marked name, ":", marked end, text, line break.
	static std::u16string FormatLine(const std::u16string& Sender, const std::u16string& Text);
	// A line from the other station in the chat's form, whatever it held.
	static std::u16string CleanRemoteLine(const std::u16string& Line);

	// A line kept for the box; past the limit the oldest goes.
	void Append(const std::u16string& Line);

private:

	FLanSessionService& Session;
	std::deque<std::u16string> Lines;
	FLOAT Hold = 0.0f;
};
