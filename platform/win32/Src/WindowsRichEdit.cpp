// The system rich edit control of the window model: an edit control whose
// text is streamed in and out through the caller's callback, one bounded
// buffer at a time. Rich text streamed in keeps only its characters (the
// model shows no fonts or colours); text streamed out is plain 8-bit text.
#include "WindowsModel.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace plat::wm
{
	namespace
	{
		// The most the control hands the callback, or takes from it, in one call.
		constexpr int32_t StreamChunk = 4096;
		// Beyond this much rich text nothing more is read, whatever the callback has.
		constexpr size_t MaxStreamBytes = size_t(1) << 24;
		constexpr int MaxGroupDepth = 256;

		bool StartsRichText(const std::string& In) { return In.compare(0, 5, "{\\rtf") == 0; }

		int HexValue(char C)
		{
			if (C >= '0' && C <= '9') return C - '0';
			if (C >= 'a' && C <= 'f') return C - 'a' + 10;
			if (C >= 'A' && C <= 'F') return C - 'A' + 10;
			return -1;
		}

		std::u16string Widen(const std::string& In, size_t Limit)
		{
			std::u16string Out;
			for (size_t i = 0; i < In.size() && Out.size() < Limit; ++i) Out.push_back(static_cast<unsigned char>(In[i]));
			return Out;
		}

		// The characters of a rich text (a text without the rich-text header is taken as it is): control words give line breaks and tabs
		// or nothing, groups that are not text (font and colour tables, pictures,
		// anything marked "\*") are passed over. At most Limit characters.
		std::u16string CharactersOf(const std::string& In, size_t Limit)
		{
			std::u16string Out;
			auto Put = [&](char16_t C, bool Skipping) { if (!Skipping && Out.size() < Limit) Out.push_back(C); };
			if (!StartsRichText(In)) return Widen(In, Limit);
			std::vector<bool> Outer;
			bool Skip = false;
			for (size_t i = 0; i < In.size() && Out.size() < Limit; ++i)
			{
				const char C = In[i];
				if (C == '{')
				{
					Outer.push_back(Skip);
					// Nesting deeper than any real document is passed over rather than followed.
					if (Outer.size() > MaxGroupDepth) Skip = true;
				}
				else if (C == '}')
				{
					if (Outer.empty()) break;
					Skip = Outer.back();
					Outer.pop_back();
					if (Outer.empty()) break;
				}
				else if (C == '\r' || C == '\n') {}
				else if (C != '\\') Put(static_cast<unsigned char>(C), Skip);
				else if (i + 1 < In.size())
				{
					const char Next = In[++i];
					if (Next == '\\' || Next == '{' || Next == '}') Put(static_cast<unsigned char>(Next), Skip);
					else if (Next == '*') Skip = true;
					else if (Next == '\'')
					{
						const int High = i + 1 < In.size() ? HexValue(In[i + 1]) : -1;
						const int Low = i + 2 < In.size() ? HexValue(In[i + 2]) : -1;
						if (High >= 0 && Low >= 0)
						{
							Put(static_cast<char16_t>(High * 16 + Low), Skip);
							i += 2;
						}
					}
					else if (std::isalpha(static_cast<unsigned char>(Next)))
					{
						std::string Word(1, Next);
						while (i + 1 < In.size() && std::isalpha(static_cast<unsigned char>(In[i + 1])) && Word.size() < 32) Word += In[++i];
						if (i + 1 < In.size() && In[i + 1] == '-') ++i;
						for (int Digits = 0; i + 1 < In.size() && std::isdigit(static_cast<unsigned char>(In[i + 1])) && Digits < 10; ++Digits) ++i;
						if (i + 1 < In.size() && In[i + 1] == ' ') ++i;
						if (Word == "par" || Word == "line")
						{
							Put(u'\r', Skip);
							Put(u'\n', Skip);
						}
						else if (Word == "tab") Put(u'\t', Skip);
						else if (Word == "fonttbl" || Word == "colortbl" || Word == "stylesheet" || Word == "info" || Word == "pict")
							Skip = true;
					}
				}
			}
			return Out;
		}

		LRESULT StreamIn(HWND Handle, WPARAM Format, EDITSTREAM* Stream)
		{
			if (!Stream || !Stream->pfnCallback) return 0;
			std::string Bytes;
			std::vector<uint8_t> Buffer(StreamChunk);
			while (Bytes.size() < MaxStreamBytes)
			{
				int32_t Got = 0;
				const uint32_t Error = Stream->pfnCallback(Stream->dwCookie, Buffer.data(), StreamChunk, &Got);
				if (Error)
				{
					Stream->dwError = Error;
					break;
				}
				// A callback that says it filled more than it was given is not believed.
				if (Got <= 0 || Got > StreamChunk) break;
				Bytes.append(reinterpret_cast<const char*>(Buffer.data()), static_cast<size_t>(Got));
			}
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Handle);
			if (!W) return 0;
			const size_t Limit = static_cast<size_t>(W->TextLimit);
			W->Text = (Format & SF_RTF) ? CharactersOf(Bytes, Limit) : Widen(Bytes, Limit);
			W->SelStart = W->SelEnd = 0;
			W->Invalid = true;
			return static_cast<LRESULT>(W->Text.size());
		}

		LRESULT StreamOut(HWND Handle, EDITSTREAM* Stream)
		{
			if (!Stream || !Stream->pfnCallback) return 0;
			std::string Bytes;
			{
				State& S = Model();
				std::lock_guard<std::mutex> Guard(S.Lock);
				Window* W = Find(S, Handle);
				if (!W) return 0;
				// 8-bit text: a character past Latin-1 has no byte of its own.
				for (char16_t C : W->Text) Bytes.push_back(static_cast<char>(C < 256 ? C : 127));
			}
			size_t Sent = 0;
			while (Sent < Bytes.size())
			{
				const int32_t Count = static_cast<int32_t>(std::min<size_t>(StreamChunk, Bytes.size() - Sent));
				std::vector<uint8_t> Buffer(Bytes.begin() + static_cast<std::ptrdiff_t>(Sent), Bytes.begin() + static_cast<std::ptrdiff_t>(Sent) + Count);
				int32_t Taken = 0;
				const uint32_t Error = Stream->pfnCallback(Stream->dwCookie, Buffer.data(), Count, &Taken);
				if (Error)
				{
					Stream->dwError = Error;
					break;
				}
				if (Taken <= 0) break;
				Sent += static_cast<size_t>(std::min(Taken, Count));
			}
			return static_cast<LRESULT>(Sent);
		}
	}

	LRESULT RichEditProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam)
	{
		switch (Message)
		{
		case EM_STREAMIN: return StreamIn(Handle, WParam, reinterpret_cast<EDITSTREAM*>(LParam));
		case EM_STREAMOUT: return StreamOut(Handle, reinterpret_cast<EDITSTREAM*>(LParam));
		case EM_EXLIMITTEXT:
		{
			// 0 asks for the control's default of 64K characters.
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Handle);
			if (!W) return 0;
			W->TextLimit = LParam <= 0 ? 65536 : static_cast<int>(std::min<LPARAM>(LParam, 1 << 24));
			return 0;
		}
		default: break;
		}
		return EditControlProc(Handle, Message, WParam, LParam);
	}
}
