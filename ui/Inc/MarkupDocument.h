#pragma once
// A small XML document: the whole text and, beside it, an index of element
// positions built by one forward parse, walked with a cursor.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarsk {

class MarkupDocument {
public:
	// Bigger documents are refused before any index is built.
	static constexpr std::size_t kMaxDocumentSize = 16u * 1024u * 1024u;
	// Deeper nesting is refused rather than parsed on the call stack.
	static constexpr int kMaxDepth = 256;

	MarkupDocument() { SetDoc(nullptr); }

	// True when the text holds a well-formed first element.
	bool SetDoc(const char* text);
	bool SetDoc(std::string_view text);
	bool IsWellFormed() const { return records_.size() > 1 && records_[0].firstChild != 0; }
	const std::string& GetError() const { return error_; }
	const std::string& GetDoc() const { return text_; }

	void ResetPos();
	bool FindElem(const char* tag = nullptr, bool prefix = false);
	bool IntoElem();
	bool OutOfElem();
	bool FindParentElem(const char* tag = nullptr, bool prefix = false);
	bool FindElemByAttrib(const char* attribute, const char* value = nullptr);

	uint32_t GetCurrentIndex() const { return current_; }
	uint32_t GetParentIndex() const { return parent_; }
	int GetDepth() const { return depth_; }

	// Empty for index 0 (the document) and for indices outside the index.
	std::string GetTagName(uint32_t index) const;
	std::string GetData(uint32_t index) const;
	std::string GetAttrib(uint32_t index, const char* name, bool prefix = false) const;
	std::string GetTagName() const { return GetTagName(current_); }
	std::string GetData() const { return GetData(current_); }
	std::string GetAttrib(const char* name, bool prefix = false) const { return GetAttrib(current_, name, prefix); }
	// The name of the parent's attribute number n, empty when there is none.
	std::string GetAttribName(int n) const;
	std::string GetSubDoc(uint32_t index) const;

	bool SavePos(const char* name);
	bool RestorePos(const char* name);

	// "<&>" as entities; in attribute values also the apostrophe and the double quote.
	static std::string Escape(std::string_view text, bool attribute);

private:
	struct Record {
		uint32_t startOpen = 0, startClose = 0, endOpen = 0, endClose = 0, next = 0;
		uint32_t parent = 0, firstChild = 0, nextSibling = 0;
	};
	struct Token {
		std::size_t start = 0, end = 0, next = 0;
		bool quoted = false;
		bool found = false;
	};
	struct Saved {
		uint32_t parent, current;
		int depth;
	};

	Token NextToken(std::size_t from) const;
	std::string_view TagOf(uint32_t index) const;
	bool Matches(uint32_t index, const char* name, bool prefix) const;
	// The element's index, 0 for an end tag, -1 after an error.
	int64_t ParseElem(uint32_t parent, std::size_t& position, int depth);
	bool Fail(const char* format, std::string_view tag = {});
	std::string Decode(std::size_t from, std::size_t to) const;
	bool Valid(uint32_t index) const { return index != 0 && index < records_.size(); }

	std::string text_;
	std::string error_;
	std::vector<Record> records_;
	uint32_t parent_ = 0;
	uint32_t current_ = 0;
	int depth_ = 0;
	std::map<std::string, Saved> saved_;
};

} // namespace tarsk
