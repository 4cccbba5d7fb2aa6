/*
 * Plays a menu page's background video on the canvas of the manager's viewport, placed at a named
 * placeholder element. SetVideo only stores what to open, and Play opens it when the page is
 * activated. Deactivation calls Stop, which acts only after a stop was requested, so a video can
 * run on from one page to the next.
 */
#include "menus/MenuVideoPlayer.h"

#include "menus/ElementGeometry.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/TextHelpers.h"

#include "engine/Canvas/UnCanvas.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/TarskInteraction.h"

#include "core/Base/CharFunctions.h"

CMenuVideoPlayer::~CMenuVideoPlayer() { Close(); }

UCanvas* CMenuVideoPlayer::Canvas() const
{
	UViewport* Viewport = Manager && Manager->Interaction ? Manager->Interaction->EffectiveViewport() : nullptr;
	return Viewport ? Cast<UCanvas>(Viewport->Canvas) : nullptr;
}

bool CMenuVideoPlayer::Activated(tarsk::Page* Page)
{
	Play(Page);
	return false;
}

bool CMenuVideoPlayer::Deactivated(tarsk::Page* Page)
{
	(void)Page;
	Stop();
	return false;
}

void CMenuVideoPlayer::SetVideo(const FString& Name, INT InOpenFlags, INT InPlayValue, INT InOpenParam, INT InOpenParam2)
{
	// The comparison ignores case. Only a new name makes the next Play open a video; with the same
	// name, changed flags wait until the video is opened again.
	if (appStricmp(*Name, *VideoName) != 0) bPlaying = false;
	VideoName = Name;
	OpenFlags = InOpenFlags;
	PlayValue = InPlayValue;
	OpenParam = InOpenParam;
	OpenParam2 = InOpenParam2;
}

bool CMenuVideoPlayer::Play(tarsk::Page* Page)
{
	UCanvas* Target = Canvas();
	// A running video counts as success. Without a canvas nothing is marked as playing, so a later
	// Play can try again.
	if (bPlaying || !Target) return Target != nullptr;
	tarsk::Point At{0, 0};
	GetElementPosition(FindChild(Page, tarsk::NarrowText(*PlaceholderName).c_str()), At);
	PositionX = At.x;
	PositionY = At.y;
	Target->VideoX = PositionX;
	Target->VideoY = PositionY;
	if (VideoName.Len())
	{
		Target->VideoOpen(*VideoName, OpenFlags, OpenParam2, 0, OpenParam);
		Target->SetVideoMode(VideoMode);
		Target->VideoPlay(PositionX, PositionY, 0);
		Target->VideoPlaying = PlayValue;
	}
	// Set for an empty name too: nothing is opened, and further calls do nothing until the name
	// changes or the video is stopped.
	bPlaying = true;
	return true;
}

void CMenuVideoPlayer::Stop()
{
	// A page that goes without a stop asked for leaves the video running, and playing as far as the next Play knows.
	if (!bStopRequested || !bPlaying) return;
	if (UCanvas* Target = Canvas())
	{
		Target->VideoStop(1);
		Target->VideoClose();
	}
	bStopRequested = false;
	bPlaying = false;
}

void CMenuVideoPlayer::SetVideoMode(FCanvasVideoListener* Mode)
{
	VideoMode = Mode;
	// Only a null mode reaches the canvas at once; any other waits for Play, which hands it over
	// after opening the video.
	if (UCanvas* Target = Mode ? nullptr : Canvas()) Target->SetVideoMode(nullptr);
}

void CMenuVideoPlayer::ResumeBackgroundVideo()
{
	SetVideoMode(nullptr);
	SetVideo(TEXT("back_menu_PC.bik"), 0, 1, 1, 0);
}

void CMenuVideoPlayer::Close()
{
	bStopRequested = true;
	Stop();
}
