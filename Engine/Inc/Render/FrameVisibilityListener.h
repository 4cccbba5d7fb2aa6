// What an object that changes only while it is seen takes each frame its
// holder is seen in (a console's screen picture, for one): the frame, so it
// can bring itself up to date once for it.
#pragma once

class UObject;

class FFrameVisibilityListener
{
public:
	virtual ~FFrameVisibilityListener() = default;
	virtual void NotifyVisibleIn(UObject* Frame) = 0;
};
