/*
 * Keeps one link pointer for its callers: null until installed, replaced by each install.
 */
#include "engine/Audio/ConversationLink.h"

namespace
{
	const FConversationLink* GConversationLink = nullptr;
}

void appInstallConversationLink(const FConversationLink* Link) { GConversationLink = Link; }

const FConversationLink* appConversationLink() { return GConversationLink; }
