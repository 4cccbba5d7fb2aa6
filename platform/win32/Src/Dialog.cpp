#include "platform/win32/Win32Layer.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace plat
{
	static BoxAnswer HeadlessDialog(const char16_t* Caption, const char16_t* Text, BoxType Type)
	{
		std::fprintf(stderr, "[%s] %s\n", ToUtf8(Caption).c_str(), ToUtf8(Text).c_str());
		switch (Type)
		{
		case BoxType::YesNo:
		case BoxType::YesNoCancel: return BoxAnswer::Yes;
		case BoxType::AbortRetryIgnore: return BoxAnswer::Abort;
		// Nobody is there to answer Retry, so a retry loop behind the box ends.
		case BoxType::RetryCancel: return BoxAnswer::Cancel;
		default: return BoxAnswer::Ok;
		}
	}

	static std::atomic<DialogHook> GDialogHook{ &HeadlessDialog };

	DialogHook SetDialogHook(DialogHook Hook)
	{
		return GDialogHook.exchange(Hook ? Hook : &HeadlessDialog);
	}

	BoxAnswer MessageBox(const char16_t* Caption, const char16_t* Text, BoxType Type)
	{
		return GDialogHook.load()(Caption ? Caption : u"", Text ? Text : u"", Type);
	}

	// The clipboard is a store of this process: there is no desktop session to share it with.
	static std::mutex GClipboardLock;
	static Text GClipboard;

	void WriteStandardError(const char16_t* Line)
	{
		std::fprintf(stderr, "%s\n", ToUtf8(Line).c_str());
	}

	void ClipboardSet(const char16_t* T)
	{
		std::lock_guard<std::mutex> Lock(GClipboardLock);
		GClipboard = T ? T : u"";
	}

	Text ClipboardGet()
	{
		std::lock_guard<std::mutex> Lock(GClipboardLock);
		return GClipboard;
	}
}
