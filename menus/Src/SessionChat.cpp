#include "menus/SessionChat.h"

namespace
{
	// Printable characters only, at most Limit of them.
	std::u16string Printable(const std::u16string& Text, size_t Limit)
	{
		std::u16string Out;
		for (char16_t C : Text)
		{
			if (Out.size() >= Limit) break;
			if (C < 32 || C == 127) continue;
			Out += C;
		}
		return Out;
	}
}

std::u16string CSessionChat::FormatLine(const std::u16string& Sender, const std::u16string& Text)
{
	std::u16string Line;
	Line += NameMark;
	Line += Printable(Sender, MaxNameChars);
	Line += u':';
	Line += NameMark;
	Line += Printable(Text, MaxTextChars);
	Line += u'\n';
	return Line;
}

std::u16string CSessionChat::CleanRemoteLine(const std::u16string& Line)
{
	// Only the speaker's marks are the other station's to place: a name, then its text.
	if (!Line.empty() && Line[0] == NameMark)
	{
		const size_t End = Line.find(std::u16string{u':', NameMark}, 1);
		if (End != std::u16string::npos) return FormatLine(Line.substr(1, End - 1), Line.substr(End + 2));
	}
	return Printable(Line, MaxTextChars) + u'\n';
}

void CSessionChat::Append(const std::u16string& Line)
{
	Lines.push_back(Line);
	while (Lines.size() > MaxLines) Lines.pop_front();
}

bool CSessionChat::Send(const std::u16string& Sender, const std::u16string& Text)
{
	if (Hold > 0.0f || Printable(Text, MaxTextChars).empty()) return false;
	const std::u16string Line = FormatLine(Sender, Text);
	Append(Line);
	Session.SendChatMessage(Line);
	return true;
}

void CSessionChat::Update(FLOAT Seconds)
{
	if (Hold > 0.0f)
	{
		Hold -= Seconds;
		return;
	}
	// The queue gives one line at a time; a bounded number per frame keeps a flood from stalling it.
	for (size_t Read = 0; Read < MaxLines && Session.HasRemoteChatMessage(); ++Read) Append(CleanRemoteLine(Session.PopChatMessage()));
}

std::u16string CSessionChat::GetText() const
{
	std::u16string Text;
	for (const std::u16string& Line : Lines) Text += Line;
	return Text;
}
