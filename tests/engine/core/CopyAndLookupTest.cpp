// Copies of templates and live objects, and the look-ups that see active objects only.

#include <gtest/gtest.h>

#include "engine/core/TestComponents.h"
#include "platform/physics.h"
#include "platform/ui.h"

using namespace engine;
using namespace enginetest;

namespace {
// Joins gtest's Test with EngineFixture, so the bodies below call helpers such as createObject
// directly. gtest builds a new fixture object for each TEST_F, so a test has to create every
// object it looks up.
class CopyAndLookup : public ::testing::Test, public EngineFixture {};
}  // namespace

TEST_F(CopyAndLookup, TemplateCopiesAreNamedCloneAndReferToThemselves) {
    // Two copies come from one template, so a reference left pointing into the template or into
    // the other copy fails the pointer checks in the loop below.
    SceneObject* a = instantiate(TemplateRef{"templates/car"}, {0, 0, 10}, Quat::euler(0, 90, 0));
    SceneObject* b = instantiate(TemplateRef{"templates/car"}, {0, 0, 20}, Quat::identity());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Car(Clone)");
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_NEAR(a->transform().eulerAngles().y, 90.0, 1e-9);

    for (SceneObject* copy : {a, b}) {
        SceneObject* wheel = copy->findChild("Body/Wheel");
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->name(), "Wheel") << "only the root is renamed";
        auto* rootRec = copy->getComponent<Recorder>();
        auto* wheelRec = wheel->getComponent<Recorder>();
        EXPECT_EQ(rootRec->buddy.get(), wheel);
        EXPECT_EQ(wheelRec->buddy.get(), copy);
        // buddy refers to an object and buddyRecorder to a component. Both kinds have to be
        // redirected into the copy.
        EXPECT_EQ(wheelRec->buddyRecorder.get(), rootRec);
    }
    // A yaw of 90 turns forward from +z to +x, and with it the right-hand side from +x to -z. One
    // unit to the right of (0, 0, 10) is therefore (0, 0, 9).
    EXPECT_NEAR(distance(a->findChild("Body/Wheel")->transform().position(), {0, 0, 9}), 0.0, 1e-9)
        << "the wheel sits 1 m to the copy's right, which faces +x";
}

TEST_F(CopyAndLookup, MissingTemplateLogsAndGivesNothing) {
    LogCapture log;
    EXPECT_EQ(instantiate(TemplateRef{"templates/nope"}), nullptr);
    EXPECT_TRUE(log.contains("templates/nope"));
}

TEST_F(CopyAndLookup, LiveCopiesTakeCurrentValuesAndRemapOnlyInnerReferences) {
    SceneObject& outside = createObject("Outside");
    SceneObject& root = createObject("Root");
    SceneObject& inner = createObject("Inner", &root);
    auto* r = root.addComponent<Recorder>();
    // Set after the component was added, so the copy can only show this text if it is taken from
    // the live object and not from defaults.
    r->label = "changed at run time";
    r->buddy = &inner;
    auto* ir = inner.addComponent<Recorder>();
    // The one reference that leaves the copied tree. The other two, Root to Inner and Inner back
    // to Root's recorder, stay within it and must be remapped.
    ir->buddy = &outside;
    ir->buddyRecorder = r;
    inner.setActive(false);

    SceneObject* copy = instantiate(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Root(Clone)");
    auto* cr = copy->getComponent<Recorder>();
    // findChild is used because it also sees inactive children, and this one was switched off
    // before the copy was made.
    SceneObject* copyInner = copy->findChild("Inner");
    ASSERT_NE(copyInner, nullptr);
    EXPECT_FALSE(copyInner->activeSelf()) << "activation flags are copied";
    EXPECT_EQ(cr->label, "changed at run time");
    EXPECT_EQ(cr->buddy.get(), copyInner);
    auto* cir = copyInner->getComponent<Recorder>();
    // Outside is not below Root, so it is not duplicated and the copy shares it with the original.
    EXPECT_EQ(cir->buddy.get(), &outside);
    EXPECT_EQ(cir->buddyRecorder.get(), cr);
}

TEST_F(CopyAndLookup, LookupsSkipInactiveObjects) {
    SceneObject& on = createObject("Thing");
    on.setTag("Enemy");
    SceneObject& off = createObject("Hidden");
    off.setTag("Enemy");
    // This recorder is added before the child's, so findObjectOfType has to pass over an earlier
    // but inactive candidate to give the expected answer.
    off.addComponent<Recorder>();
    off.setActive(false);
    SceneObject& parent = createObject("Parent");
    SceneObject& child = createObject("Child", &parent);
    child.addComponent<Recorder>();

    EXPECT_EQ(find("Thing"), &on);
    EXPECT_EQ(find("Hidden"), nullptr);
    EXPECT_EQ(find("Parent/Child"), &child);
    std::vector<SceneObject*> enemies;
    findObjectsWithTag("Enemy", enemies);
    EXPECT_EQ(enemies, std::vector<SceneObject*>{&on});
    EXPECT_EQ(findObjectOfType<Recorder>(), child.getComponent<Recorder>());

    // Only the parent is switched off. The child's own flag is untouched, yet the world-wide
    // look-ups must now miss it because an ancestor is inactive.
    parent.setActive(false);
    EXPECT_EQ(find("Parent/Child"), nullptr);
    EXPECT_EQ(findObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(parent.getComponentInChildren<Recorder>(), nullptr);
    // Passing true makes the search include inactive objects, where the plain call above finds
    // nothing.
    EXPECT_EQ(parent.getComponentInChildren<Recorder>(true), child.getComponent<Recorder>());
    EXPECT_EQ(parent.findChild("Child"), &child) << "children by name see inactive ones";
}

namespace {
// Registered only when first added, after a look-up has already asked for it.
struct LateLeaf final : Component {};
}  // namespace

TEST_F(CopyAndLookup, LookUpsFindLeafClassesByTypeAndBasesByKind) {
    SceneObject& o = createObject("Widget");
    o.addComponent<RectTransform>();
    o.addComponent<Image>();
    o.addComponent<BoxCollider>();
    EXPECT_EQ(o.getComponent<Text>(), nullptr) << "a sibling leaf class is not an Image";
    // Checked before the base look-up, because two null results would also compare equal there.
    EXPECT_NE(o.getComponent<Image>(), nullptr);
    EXPECT_EQ(o.getComponent<Graphic>(), o.getComponent<Image>()) << "a base finds its subclasses";
    EXPECT_EQ(o.getComponent<Collider>(), o.getComponent<BoxCollider>());
    std::vector<Component*> all;
    o.getComponents(all);
    // Three components were added and three are listed, RectTransform among them.
    EXPECT_EQ(all.size(), 3u);

    // This query has to come before addComponent. A "not found" remembered from here would make
    // the same look-up fail after the class is registered.
    EXPECT_EQ(o.getComponent<LateLeaf>(), nullptr) << "asked before the class is known";
    LateLeaf* late = o.addComponent<LateLeaf>();
    EXPECT_EQ(o.getComponent<LateLeaf>(), late) << "and found once it is";
    EXPECT_EQ(findObjectOfType<LateLeaf>(), late);
}

TEST_F(CopyAndLookup, AChildMovedAmongItsSiblingsLeavesTheOthersInOrder) {
    SceneObject& parent = createObject("Parent");
    for (const char* name : {"A", "B", "C", "D"}) createObject(name, &parent);
    // Joins the children's names in list order. Names are single letters, so a string such as
    // "DABC" spells out the whole order.
    auto order = [&] {
        std::string names;
        for (const SceneObject* c : parent.children()) names += c->name();
        return names;
    };
    struct Case {
        const char* child;
        int index;
        const char* after;
    };
    // Each case starts from the order the previous one left: ABCD, DABC, ABDC, BDCA, CBDA. The
    // index counts places after the child is taken out, so D to 2 goes behind A and B. Indices out
    // of range are clamped: 99 means last and -3 means first.
    for (const Case c : {Case{"D", 0, "DABC"}, Case{"D", 2, "ABDC"}, Case{"A", 99, "BDCA"}, Case{"C", -3, "CBDA"}}) {
        parent.findChild(c.child)->setSiblingIndex(c.index);
        EXPECT_EQ(order(), c.after) << c.child << " to " << c.index;
        // A letter's position in the expected string is its sibling index, so the clamped cases
        // read back as 3 and 0, not 99 and -3.
        EXPECT_EQ(parent.findChild(c.child)->siblingIndex(), static_cast<int>(std::string(c.after).find(c.child[0])));
    }
    SceneObject& root = createObject("Root");
    root.setSiblingIndex(0);  // no parent: nothing to reorder
    EXPECT_EQ(root.parent(), nullptr);
}
