#pragma once
// What the canvas calls when a page's movie closes: one operation of the page.
#include "engine/Canvas/UnCanvas.h"

template <class TPage, void (TPage::*Ended)()>
class TMovieEndCallback : public FCanvasVideoListener
{
public:
	explicit TMovieEndCallback(TPage* InOwner) : Owner(InOwner) {}
	void OnVideoClosed(INT Value) override
	{
		(void)Value;
		(Owner->*Ended)();
	}

private:
	TPage* Owner;
};
