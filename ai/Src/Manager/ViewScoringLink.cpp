/*
 * Keeps one shared pointer to a link, null until one is installed.
 */
#include "ai/Manager/ViewScoringLink.h"

namespace
{
	const FViewScoringLink* GViewScoringLink = nullptr;
}

void appInstallViewScoringLink(const FViewScoringLink* Link) { GViewScoringLink = Link; }

const FViewScoringLink* appViewScoringLink() { return GViewScoringLink; }
