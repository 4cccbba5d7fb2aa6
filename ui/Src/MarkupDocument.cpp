/*
 * Parses a markup text into a flat array of records that hold offsets into the text and link to
 * each other by index. SetDoc must succeed before there is anything to find; it drops earlier
 * positions and builds the records through the recursive ParseElem. Callers then move a cursor
 * made of parent_ and current_ with the find, into and out methods, and names, attributes and data
 * are read from the text again on request. Index 0 is the document itself, so in child and sibling
 * links 0 means none.
 */
#include "ui/MarkupDocument.h"

#include <cstdio>
#include <cstring>

namespace tarsk {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// strchr also finds the terminating zero of its string, so a zero character has to be excluded
// separately.
bool IsSpecial(char c) { return std::strchr("<>=\\/?!", c) != nullptr && c != '\0'; }

} // namespace

bool MarkupDocument::SetDoc(const char* text) { return SetDoc(text ? std::string_view(text) : std::string_view()); }

bool MarkupDocument::SetDoc(std::string_view text)
{
	error_.clear();
	saved_.clear();
	ResetPos();
	records_.assign(1, Record{});
	if (text.size() > kMaxDocumentSize) {
		text_.clear();
		return Fail("Document too large");
	}
	text_.assign(text.data(), text.size());
	// A guess of one element per 64 bytes to limit regrowth: 6400 bytes reserve 108 records.
	records_.reserve(text_.size() / 64 + 8);
	std::size_t position = 0;
	const int64_t first = ParseElem(0, position, 0);
	// Zero means an end tag came before any element, and a negative value is an error. Both drop
	// the records built so far, so no half-parsed tree can be walked.
	if (first <= 0) {
		records_.assign(1, Record{});
		return false;
	}
	records_[0].firstChild = static_cast<uint32_t>(first);
	return true;
}

void MarkupDocument::ResetPos()
{
	parent_ = current_ = 0;
	depth_ = 0;
}

bool MarkupDocument::Fail(const char* format, std::string_view tag)
{
	char message[300];
	// The view has no terminating zero, so the name is copied for snprintf, cut to 200 characters
	// to leave room for the message.
	const std::string name(tag.substr(0, 200));
	std::snprintf(message, sizeof message, format, name.c_str());
	error_ = message;
	return false;
}

// Returns the next token from an offset, skipping leading space. For x="5" the calls give x, then
// =, then 5 marked as quoted, with start and end inside the quotes and next behind the closing
// one. A quote that never closes runs to the end of the text, and found stays unset when nothing
// is left.
MarkupDocument::Token MarkupDocument::NextToken(std::size_t from) const
{
	Token token;
	std::size_t at = from;
	while (at < text_.size() && IsSpace(text_[at]))
		++at;
	if (at >= text_.size())
		return token;
	token.found = true;
	if (text_[at] == '"') {
		token.quoted = true;
		token.start = at + 1;
		const std::size_t close = text_.find('"', token.start);
		token.end = close == std::string::npos ? text_.size() : close;
		token.next = close == std::string::npos ? text_.size() : close + 1;
		return token;
	}
	token.start = at;
	if (IsSpecial(text_[at])) {
		token.end = token.next = at + 1;
		return token;
	}
	while (at < text_.size() && !IsSpace(text_[at]) && !IsSpecial(text_[at]))
		++at;
	token.end = token.next = at;
	return token;
}

// Parses the next element and its children, and returns its record index, 0 when an end tag comes
// first, or -1 on an error. position is moved to that end tag in the 0 case; after an element the
// caller goes on from the record's endClose instead.
int64_t MarkupDocument::ParseElem(uint32_t parent, std::size_t& position, int depth)
{
	// Each nesting level is one recursive call, so this limit bounds the stack.
	if (depth > kMaxDepth) {
		Fail("Element nesting too deep");
		return -1;
	}
	for (;;) {
		const std::size_t open = text_.find('<', position);
		if (open == std::string::npos) {
			Fail("Element tag not found");
			return -1;
		}
		const Token first = NextToken(open + 1);
		if (!first.found) {
			Fail("Abrupt end within tag");
			return -1;
		}
		if (first.quoted) {
			Fail("Tag starts with quote");
			return -1;
		}
		const char lead = text_[first.start];
		if (lead == '/') {
			// The end tag belongs to the caller's element, so position is left on its opening
			// bracket for the caller to check.
			position = open;
			return 0;
		}
		const char* marker = ">";
		bool skipped = true;
		if (lead == '?') {
			marker = "?>";
		} else if (lead == '!') {
			const char after = first.end < text_.size() ? text_[first.end] : '\0';
			// The character after the exclamation mark selects the terminator, so a bracket inside
			// a CDATA block or a comment does not end it early.
			marker = after == '[' ? "]]>" : (after == '-' ? "-->" : ">");
		} else {
			skipped = false;
		}
		const std::size_t close = text_.find(marker, first.end);
		if (close == std::string::npos) {
			Fail("End of tag not found");
			return -1;
		}
		if (skipped) {
			position = close;
			continue;
		}

		const std::string_view tag(text_.data() + first.start, first.end - first.start);
		// The record is reached by index throughout, because the recursive calls append to
		// records_ and may move its storage, which would break a reference.
		const auto index = static_cast<uint32_t>(records_.size());
		records_.push_back(Record{});
		records_[index].parent = parent;
		records_[index].startOpen = static_cast<uint32_t>(open);
		records_[index].startClose = static_cast<uint32_t>(close);
		// In <a/> the slash is at 2 and the bracket at 3, so endOpen is 2 and endClose is 3.
		// GetData knows an empty element by startClose being endOpen + 1.
		if (close > 0 && text_[close - 1] == '/') {
			records_[index].endOpen = static_cast<uint32_t>(close - 1);
			records_[index].endClose = static_cast<uint32_t>(close);
		} else {
			std::size_t scan = close + 1;
			uint32_t previous = 0;
			for (;;) {
				const int64_t child = ParseElem(index, scan, depth + 1);
				if (child < 0)
					return -1;
				// The children are done, and scan now stands at the end tag that stopped the
				// search.
				if (child == 0)
					break;
				const auto c = static_cast<uint32_t>(child);
				// The first child hangs on the parent and later ones on the sibling before them,
				// which keeps document order.
				if (previous == 0)
					records_[index].firstChild = c;
				else
					records_[previous].nextSibling = c;
				previous = c;
				scan = records_[c].endClose + 1u;
			}
			if (scan >= text_.size() || text_[scan] != '<') {
				Fail("End tag of %s element not found", tag);
				return -1;
			}
			records_[index].endOpen = static_cast<uint32_t>(scan);
			const Token slash = NextToken(scan + 1);
			if (!slash.found) {
				Fail("End tag not completed for element %s", tag);
				return -1;
			}
			if (slash.quoted || text_.compare(slash.start, slash.end - slash.start, "/") != 0) {
				Fail("Expecting end tag of element %s", tag);
				return -1;
			}
			const Token name = NextToken(slash.next);
			if (!name.found) {
				Fail("End tag not completed for element %s", tag);
				return -1;
			}
			if (std::string_view(text_.data() + name.start, name.end - name.start) != tag) {
				Fail("End tag does not correspond to %s", tag);
				return -1;
			}
			Token rest = NextToken(name.next);
			while (rest.found && (rest.quoted || text_[rest.start] != '>'))
				rest = NextToken(rest.next);
			if (!rest.found) {
				Fail("End tag not completed for element %s", tag);
				return -1;
			}
			records_[index].endClose = static_cast<uint32_t>(rest.start);
		}
		// next reaches to the following tag, so GetSubDoc also returns any text or space between
		// the two.
		const std::size_t next = text_.find('<', records_[index].endClose);
		records_[index].next = static_cast<uint32_t>(next == std::string::npos ? text_.size() : next);
		return index;
	}
}

std::string_view MarkupDocument::TagOf(uint32_t index) const
{
	if (!Valid(index))
		return {};
	const Token token = NextToken(records_[index].startOpen + 1u);
	return token.found ? std::string_view(text_.data() + token.start, token.end - token.start) : std::string_view();
}

bool MarkupDocument::Matches(uint32_t index, const char* name, bool prefix) const
{
	// A null name matches every element, which lets the find methods simply step to the next one.
	if (!name)
		return true;
	const std::string_view tag = TagOf(index);
	const std::string_view wanted(name);
	if (prefix)
		return tag.substr(0, wanted.size()) == wanted;
	// The wanted name may go on after the tag if a separator follows: row/cell matches the tag
	// row, but rows does not.
	if (wanted.substr(0, tag.size()) != tag)
		return false;
	return wanted.size() == tag.size() || std::strchr(" =/[", wanted[tag.size()]) != nullptr;
}

bool MarkupDocument::FindElem(const char* tag, bool prefix)
{
	// Starts behind the current element, or at the parent's first child if there is none, so
	// repeated calls walk through the matches. A miss leaves the cursor where it was.
	uint32_t at = current_ ? records_[current_].nextSibling : records_[parent_].firstChild;
	for (; at != 0; at = records_[at].nextSibling) {
		if (Matches(at, tag, prefix)) {
			current_ = at;
			return true;
		}
	}
	return false;
}

bool MarkupDocument::IntoElem()
{
	uint32_t into = current_ ? current_ : records_[parent_].firstChild;
	if (into == 0)
		return false;
	parent_ = into;
	// With no current element the next FindElem starts at the first child of the new parent.
	current_ = 0;
	++depth_;
	return true;
}

bool MarkupDocument::OutOfElem()
{
	// An element whose parent is record 0 is the root, and the cursor does not climb out of it.
	if (parent_ == 0 || records_[parent_].parent == 0)
		return false;
	// The element just left becomes current, so a following FindElem goes on with its siblings.
	current_ = parent_;
	parent_ = records_[parent_].parent;
	--depth_;
	return true;
}

bool MarkupDocument::FindParentElem(const char* tag, bool prefix)
{
	uint32_t at = parent_ ? records_[parent_].nextSibling : records_[0].firstChild;
	for (; at != 0; at = records_[at].nextSibling) {
		if (Matches(at, tag, prefix)) {
			parent_ = at;
			current_ = 0;
			return true;
		}
	}
	return false;
}

bool MarkupDocument::FindElemByAttrib(const char* attribute, const char* value)
{
	uint32_t at = current_ ? records_[current_].nextSibling : records_[parent_].firstChild;
	for (; at != 0; at = records_[at].nextSibling) {
		const std::string found = GetAttrib(at, attribute);
		// GetAttrib gives an empty string for a missing attribute, so an empty value never
		// matches; a null value accepts any other.
		if (!found.empty() && (!value || found == value)) {
			current_ = at;
			return true;
		}
	}
	return false;
}

std::string MarkupDocument::GetTagName(uint32_t index) const { return std::string(TagOf(index)); }

std::string MarkupDocument::Decode(std::size_t from, std::size_t to) const
{
	static const struct {
		const char* name;
		char character;
	} kEntities[] = {{"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};
	std::string out;
	out.reserve(to - from);
	for (std::size_t i = from; i < to; ++i) {
		if (text_[i] == '&') {
			bool replaced = false;
			for (const auto& entity : kEntities) {
				const std::size_t length = std::strlen(entity.name);
				if (i + 1 + length <= to && text_.compare(i + 1, length, entity.name) == 0) {
					out += entity.character;
					// Stops on the semicolon, and the loop's own step moves past it. Replaced text
					// is not read again, so &amp;lt; becomes &lt; and not a bracket.
					i += length;
					replaced = true;
					break;
				}
			}
			if (replaced)
				continue;
		}
		out += text_[i];
	}
	return out;
}

std::string MarkupDocument::GetData(uint32_t index) const
{
	if (!Valid(index))
		return {};
	const Record& r = records_[index];
	// Only an element without child elements yields data; one with children or a self-closing tag
	// gives an empty string.
	if (r.firstChild != 0 || r.startClose == r.endOpen + 1u)
		return {};
	const std::size_t from = r.startClose + 1u;
	const std::size_t to = r.endOpen;
	std::size_t at = from;
	while (at < to && IsSpace(text_[at]))
		++at;
	// The content of a CDATA block is returned as written, without replacing entities.
	if (at < to && text_.compare(at, 9, "<![CDATA[") == 0 && to > at + 11) {
		const std::size_t end = text_.find("]]>", at + 9);
		if (end != std::string::npos && end < to)
			return text_.substr(at + 9, end - (at + 9));
	}
	return Decode(from, to);
}

std::string MarkupDocument::GetAttrib(uint32_t index, const char* name, bool prefix) const
{
	if (!Valid(index) || !name)
		return {};
	const Record& r = records_[index];
	Token token = NextToken(r.startOpen + 1u);
	if (!token.found)
		return {};
	const std::string_view wanted(name);
	// The first token was the tag name, so the search starts behind it and stays inside the start
	// tag. Values and equal signs are passed over, so a value that looks like the wanted name is
	// not taken for it.
	for (token = NextToken(token.next); token.found && token.start < r.startClose; token = NextToken(token.next)) {
		const std::string_view text(text_.data() + token.start, token.end - token.start);
		if (!token.quoted && (text == ">" || text == "/"))
			break;
		if (token.quoted || text == "=")
			continue;
		const bool match = prefix ? text.substr(0, wanted.size()) == wanted : text == wanted;
		const Token equals = NextToken(token.next);
		const Token value = equals.found ? NextToken(equals.next) : Token{};
		if (match)
			return value.found && value.quoted ? Decode(value.start, value.end) : std::string();
	}
	return {};
}

std::string MarkupDocument::GetAttribName(int n) const
{
	if (!Valid(parent_) || n < 0)
		return {};
	// Reads the start tag of parent_, not of current_, so the caller has to enter the element
	// first. Counting starts at 0: with attributes x and y, n = 1 gives y.
	const Record& r = records_[parent_];
	Token token = NextToken(r.startOpen + 1u);
	int seen = 0;
	for (token = NextToken(token.next); token.found && token.start < r.startClose; token = NextToken(token.next)) {
		const std::string_view text(text_.data() + token.start, token.end - token.start);
		if (!token.quoted && (text == ">" || text == "/"))
			break;
		if (token.quoted || text == "=")
			continue;
		if (seen++ == n)
			return std::string(text);
	}
	return {};
}

std::string MarkupDocument::GetSubDoc(uint32_t index) const
{
	if (!Valid(index))
		return {};
	return text_.substr(records_[index].startOpen, records_[index].next - records_[index].startOpen);
}

bool MarkupDocument::SavePos(const char* name)
{
	if (!name || parent_ == 0)
		return false;
	// Saving under a used name replaces the older position. The indices fit only the present
	// records, which is why SetDoc clears the map.
	saved_[name] = Saved{parent_, current_, depth_};
	return true;
}

bool MarkupDocument::RestorePos(const char* name)
{
	if (!name)
		return false;
	auto it = saved_.find(name);
	if (it == saved_.end())
		return false;
	parent_ = it->second.parent;
	current_ = it->second.current;
	depth_ = it->second.depth;
	return true;
}

std::string MarkupDocument::Escape(std::string_view text, bool attribute)
{
	std::string out;
	out.reserve(text.size() + text.size() / 10);
	for (char c : text) {
		switch (c) {
		case '<': out += "&lt;"; break;
		case '&': out += "&amp;"; break;
		case '>': out += "&gt;"; break;
		// Quotes could end an attribute value early, so they are replaced there and left alone in
		// element text. Decode turns all five entities back.
		case '\'': out += attribute ? "&apos;" : "'"; break;
		case '"': out += attribute ? "&quot;" : "\""; break;
		default: out += c;
		}
	}
	return out;
}

} // namespace tarsk
