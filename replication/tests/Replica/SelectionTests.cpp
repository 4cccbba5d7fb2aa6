// Selection filters and the iterator that walks a set of the store through
// them: the bounds each filter gives a walk, what each lets pass, and a walk
// that objects leave and join between its steps.
#include "replication/Replica/ObjectMap.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Replica/SelectionFilter.h"
#include "replication/Replica/SelectionIterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Replication;

namespace {

// Checks which objects a selection filter lets through and how an iterator behaves while the set
// changes under it. The fixture registers three classes, keeps one reference to each object it
// makes and puts the objects in a map that takes none of its own. Filters give a first and last
// handle to bound the walk and then test the objects inside that range, so both the bounds and the
// visited handles are compared. Filters are reference counted, and the tests keep their own
// reference for as long as they use one.
class SystemThing : public ReplicatedObject {
public:
    using ReplicatedObject::ReplicatedObject;
    bool IsSystemObject() const override { return true; }
};

// Three classes, one derived from another, and a set of objects that holds
// them with one reference each, as the store's owners would.
struct Selection : ::testing::Test {
    // The base class is registered before the one derived from it, and the destructor unregisters
    // in reverse. The store's local station is what tells masters from replicas in the filters.
    Selection() {
        EXPECT_TRUE(ROClassesTable::Register(base));
        EXPECT_TRUE(ROClassesTable::Register(derived));
        EXPECT_TRUE(ROClassesTable::Register(other));
        store.SetLocalStation(local);
    }
    ~Selection() override {
        for (ReplicatedObject* o : objects) {
            // An object leaves the set before its reference is released, because the set does not
            // keep it alive. The classes go last, once the fixture has let go of their objects.
            set.Remove(o->GetHandle().GetValue());
            o->ReleaseReference();
        }
        ROClassesTable::Unregister(other);
        ROClassesTable::Unregister(derived);
        ROClassesTable::Unregister(base);
    }
    // The fixture owns the reference added here and the returned pointer is borrowed. An object
    // without the main reference flag counts as leaving and is passed over by an ordinary walk, so
    // the flag is set before the object joins the set.
    ReplicatedObject* Add(const ROClass& cls, uint32 id, ROHandle master, bool system = false) {
        const ROHandle handle(cls.GetClassID(), id);
        ReplicatedObject* o = system ? new SystemThing(handle) : new ReplicatedObject(handle);
        o->AddReference();
        o->SetFlags(ReplicatedObject::MainReference);
        o->SetMasterStation(master, 2);
        set.Add(o);
        objects.push_back(o);
        return o;
    }
    // The handles a walk through the filter visits.
    std::vector<uint32> Walk(SelectionFilter* filter) {
        std::vector<uint32> out;
        for (SelectionIterator it(&set, filter); !it.IsAtEnd(); ++it) out.push_back(it.GetHandle().GetValue());
        return out;
    }
    uint32 H(const ROClass& cls, uint32 id) const { return ROHandle(cls.GetClassID(), id).GetValue(); }

    ROClass base{u"SelBase", nullptr};
    // Takes the address of base, which must therefore be declared before it.
    ROClass derived{u"SelDerived", &base};
    ROClass other{u"SelOther", nullptr};
    ObjectStore store;
    ObjectMap set;
    std::vector<ReplicatedObject*> objects;
    const ROHandle local{3, 1};
    const ROHandle remote{3, 2};
};

// Owns one reference of a made filter.
using FilterRef = std::unique_ptr<SelectionFilter, void (*)(SelectionFilter*)>;
// Adds no reference; it takes over the one the factory returned and releases it once.
FilterRef Own(SelectionFilter* f) { return FilterRef(f, [](SelectionFilter* p) { p->Release(); }); }

TEST_F(Selection, FiltersBoundTheirWalksAndPassWhatTheyName) {
    Add(base, 1, local);
    Add(derived, 2, remote, true);
    Add(other, 3, remote);
    Add(derived, 4, local);
    // The IDs are read from the registered classes, and the expected bounds work for either order
    // of them.
    const uint32 b = base.GetClassID(), d = derived.GetClassID(), o = other.GetClassID();
    auto exactBase = Own(SelectionFilter::ExactClass(b));
    auto exactOther = Own(SelectionFilter::ExactClass(o));
    auto kindOfBase = Own(SelectionFilter::ClassAndDescendants(b));
    auto masters = Own(SelectionFilter::Masters(store));
    struct Case {
        const char* name;
        FilterRef filter;
        uint32 first, last;
        std::vector<uint32> visited;
    };
    // The class ID sits above the low 22 bits of a handle, so class 5 covers 5 << 22 = 20971520 to
    // (6 << 22) - 1 = 25165823. Joining classes 5 and 7 by "or" gives one range that also spans
    // class 6, so each object must still be tested. Joining them by "and" takes the higher start
    // and the lower end, which leaves the first handle above the last and nothing to visit.
    const uint32 all = SelectionFilter::LastHandle;
    Case cases[] = {
        {"exact class", Own(SelectionFilter::ExactClass(b)), b << 22, ((b + 1) << 22) - 1, {H(base, 1)}},
        {"kind of", Own(SelectionFilter::ClassAndDescendants(b)), (b < d ? b : d) << 22, ((b > d ? b : d) + 1) * (1u << 22) - 1,
         {H(base, 1), H(derived, 2), H(derived, 4)}},
        {"two exact classes, and", Own(SelectionFilter::And(*exactBase, *exactOther)), (b > o ? b : o) << 22,
         ((b < o ? b : o) + 1) * (1u << 22) - 1, {}},
        {"two exact classes, or", Own(SelectionFilter::Or(*exactBase, *exactOther)), (b < o ? b : o) << 22,
         ((b > o ? b : o) + 1) * (1u << 22) - 1, {H(base, 1), H(other, 3)}},
        {"not", Own(SelectionFilter::Not(*kindOfBase)), 0, all, {H(other, 3)}},
        {"all", Own(SelectionFilter::All()), 0, all, {H(base, 1), H(derived, 2), H(other, 3), H(derived, 4)}},
        {"none", Own(SelectionFilter::None()), 0, 0, {}},
        {"masters", Own(SelectionFilter::Masters(store)), 0, all, {H(base, 1), H(derived, 4)}},
        {"replicas", Own(SelectionFilter::Replicas(store)), 0, all, {H(derived, 2), H(other, 3)}},
        {"not masters", Own(SelectionFilter::Not(*masters)), 0, all, {H(derived, 2), H(other, 3)}},
        {"kind of and masters", Own(SelectionFilter::And(*kindOfBase, *masters)), (b < d ? b : d) << 22,
         ((b > d ? b : d) + 1) * (1u << 22) - 1, {H(base, 1), H(derived, 4)}},
        {"system objects", Own(SelectionFilter::SystemObjects(true)), 0, all, {H(derived, 2)}},
        {"user objects", Own(SelectionFilter::SystemObjects(false)), 0, all, {H(base, 1), H(other, 3), H(derived, 4)}},
        {"not well-known", Own(SelectionFilter::WellKnown(false)), 0, all, {H(base, 1), H(derived, 2), H(other, 3), H(derived, 4)}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.filter->GetFirstHandle(), c.first);
        EXPECT_EQ(c.filter->GetLastHandle(), c.last);
        std::vector<uint32> expected = c.visited;
        // A walk goes in ascending handle order, while the lists above follow the order in which
        // the objects were added.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Walk(c.filter.get()), expected);
    }
    // The last class's range ends at the last handle, not past it.
    auto last = Own(SelectionFilter::ExactClass(ROHandle::MaxClassID));
    EXPECT_EQ(last->GetLastHandle(), all);
    EXPECT_TRUE(last->Contains(all));
    EXPECT_TRUE(exactBase->Contains(H(base, 1)));
    EXPECT_FALSE(exactBase->Contains(H(other, 3)));
}

TEST_F(Selection, AWalkSkipsLeavingObjectsAndGoesOnPastARemovedOne) {
    // An empty set, and a filter below every object, give nothing.
    EXPECT_TRUE(SelectionIterator(&set).IsAtEnd());
    EXPECT_TRUE(SelectionIterator(nullptr).IsAtEnd());
    ReplicatedObject* first = Add(other, 1, local);
    ReplicatedObject* leaving = Add(other, 2, local);
    ReplicatedObject* third = Add(other, 3, local);
    Add(other, 4, local);
    // Covers handles up to (1 << 22) - 1, below every object added here.
    auto below = Own(SelectionFilter::ExactClass(0));
    EXPECT_TRUE(SelectionIterator(&set, below.get()).IsAtEnd());

    // The object stays in the set; only the flag marks it as leaving.
    leaving->ClearFlags(ReplicatedObject::MainReference);
    SelectionIterator it(&set);
    EXPECT_EQ(it.Get(), first);
    ++it;
    EXPECT_EQ(it.Get(), third);   // the leaving one is passed by
    // With false as the third argument leaving objects are counted too, hence 4 and not 3.
    EXPECT_EQ(SelectionIterator(&set, nullptr, false).Count(), 4u);
    // The iterator stood on the third object, yet the count covers the whole walk. Counting uses
    // up the position and leaves the iterator at its end.
    EXPECT_EQ(it.Count(), 3u);
    EXPECT_TRUE(it.IsAtEnd());

    // The current object leaves the set between two steps: the walk holds
    // it and goes on from its handle.
    ASSERT_TRUE(it.MoveTo(third->GetHandle()));
    const uint16 held = third->GetStrongCount();
    // One reference is the fixture's and one the iterator's; the set holds none.
    EXPECT_EQ(held, 2u);
    set.Remove(third->GetHandle().GetValue());
    // The next object is found from the held handle, so it does not matter that the current one is
    // no longer in the set. Only after moving on is the old object released.
    ++it;
    EXPECT_EQ(it.GetHandle().GetValue(), H(other, 4));
    EXPECT_EQ(third->GetStrongCount(), 1u);
    set.Add(third);
    // The object put back has a lower handle than the current one, so the walk does not return to
    // it.
    ++it;
    EXPECT_TRUE(it.IsAtEnd());
    // Advancing at the end changes nothing.
    ++it;
    EXPECT_TRUE(it.IsAtEnd());
    // Positioning on an object that may not be visited, or is not there, ends the walk.
    EXPECT_FALSE(it.MoveTo(leaving->GetHandle()));
    EXPECT_TRUE(it.IsAtEnd());
    EXPECT_FALSE(it.MoveTo(ROHandle(other.GetClassID(), 9)));
    leaving->SetFlags(ReplicatedObject::MainReference);
}

TEST_F(Selection, ResettingTheSameFilterKeepsOneReferenceAndTakesItsNewRange) {
    Add(base, 1, local);
    Add(other, 2, local);
    // Kept as a plain pointer because this test counts the references; the one returned here is
    // released on the last line.
    SelectionFilter* filter = SelectionFilter::ExactClass(base.GetClassID());
    {
        SelectionIterator it(&set, filter);
        EXPECT_EQ(filter->GetRefCount(), 2u);
        it.SetFilter(filter);
        // Setting the filter it already has must leave the iterator with one reference, not two
        // and not none.
        EXPECT_EQ(filter->GetRefCount(), 2u);
        it.Start();
        EXPECT_EQ(it.GetHandle().GetValue(), H(base, 1));
        it.SetFilter(nullptr);
        EXPECT_EQ(filter->GetRefCount(), 1u);
        // With no filter the range is open again, so both objects are counted.
        EXPECT_EQ(it.Count(), 2u);
        // The iterator goes out of scope holding the filter, so the count of 1 below shows that
        // its destructor lets go.
        it.SetFilter(filter);
    }
    EXPECT_EQ(filter->GetRefCount(), 1u);
    filter->Release();
}

}  // namespace
