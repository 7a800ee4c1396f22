// The road pool: measuring the templates, laying the chain and moving the roads that fell
// behind the camera to its front; and the baked lighting handed to the copies.

#include <algorithm>

#include "traffic/TrafficFixture.h"
#include "road/RoadPool.h"
#include "road/BakedLightingCopy.h"

namespace road {
using namespace engine;

namespace {

class RoadPooling : public traffic::StreamingTest {
protected:
    static constexpr int kRoadLayer = 9;

    /// A road template standing at `position`: an asphalt slab `length` m long on the road
    /// layer, and a sign post beside it on the default layer that reaches further but does
    /// not count. `lightmap` is the asphalt's baked-lighting templateIndex.
    SceneObject& roadTemplate(const char* name, Vec3 position, double length, int lightmap = -1) {
        SceneObject& root = createObject(name);
        root.transform().setPosition(position);
        SceneObject& asphalt = createObject("Asphalt", &root);
        asphalt.setLayer(kRoadLayer);
        asphalt.transform().setLocalScale({27, 0.2, length});
        asphalt.addComponent<MeshFilter>()->mesh = Mesh::load("builtin:cube");
        auto* r = asphalt.addComponent<MeshRenderer>();
        r->lightmapIndex = lightmap;
        r->lightmapScaleOffset = {0.5, 0.25, 0.125, 0.0625};
        SceneObject& sign = createObject("Sign", &root);
        sign.transform().setLocalPosition({15, 2, 0});
        sign.transform().setLocalScale({0.2, 4, length + 30});
        sign.addComponent<MeshFilter>()->mesh = Mesh::load("builtin:cube");
        sign.addComponent<MeshRenderer>();
        return root;
    }

    /// The pool is filled in while its object is inactive, then made: as a scene loads it.
    RoadPool& roadPool(const std::vector<SceneObject*>& templates, int amount, bool automatic = true,
                             double manual = 60) {
        SceneObject& o = createObject("Roads");
        o.setActive(false);
        auto* p = o.addComponent<RoadPool>();
        p->copiesPerTemplate = amount;
        p->automaticRoadLength = automatic;
        p->manualRoadLength = manual;
        p->asphaltLayer = layerBit(kRoadLayer);
        for (SceneObject* t : templates) p->roadTemplates.push_back({t});
        o.setActive(true);
        return *p;
    }

    static std::vector<double> roadZ(const RoadPool& p) {
        std::vector<double> z;
        for (auto& r : p.roads) z.push_back(r->transform().position().z);
        return z;
    }
};

TEST_F(RoadPooling, LaysTenMeasuredCopiesEndToEndAndHidesTheTemplate) {
    camera(-100);
    SceneObject& templ = roadTemplate("Road", {2, -0.1, 30}, 60);
    RoadPool& p = roadPool({&templ}, 10);
    ASSERT_EQ(p.roadLengths.size(), 1u);
    EXPECT_NEAR(p.roadLengths[0], 60, 1e-9) << "the asphalt counts, the sign does not";
    ASSERT_EQ(p.roads.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        const Vec3 at = p.roads[k]->transform().position();
        EXPECT_NEAR(at.z, 30 + 60 * k, 1e-9) << k;
        EXPECT_EQ(at.y, -0.1) << "keeps the template's height";
        EXPECT_EQ(at.x, k == 0 ? 2.0 : 0.0) << "the first copy stands where the template stands";
        EXPECT_EQ(p.roads[k]->parent(), find("All Roads"));
        EXPECT_EQ(p.roads[k]->name(), "Road(Clone)");
    }
    EXPECT_FALSE(templ.activeSelf());
    EXPECT_EQ(p.templateIndex, 0);
    frames(1);
    int laid = 0, loose = 0;
    for (Component* c : allComponents()) {
        if (!c || !dynamic_cast<MeshRenderer*>(c)) continue;
        const std::string root(c->object().root().name());
        laid += root == "All Roads" ? 1 : 0;
        loose += root == "Road(Clone)" ? 1 : 0;
    }
    EXPECT_EQ(laid, 10 * 2);
    EXPECT_EQ(loose, 0) << "the measuring copy is gone";
}

// Each road moves ahead by the chain's length once the camera is more than two of its
// lengths past the road's origin.
TEST_F(RoadPooling, MovesRoadsStrictlyTwoLengthsBehindTheCameraToTheFront) {
    camera(0);
    SceneObject& templ = roadTemplate("Road", {0, 0, 0}, 60);
    RoadPool& p = roadPool({&templ}, 10);
    struct Case {
        double camera;
        std::vector<double> first;  // z of roads 0 and 1 after the frame
    } cases[] = {{120, {0, 60}}, {120.01, {600, 60}}, {180, {600, 60}}, {180.01, {600, 660}}};
    for (const Case& c : cases) {
        moveCamera(c.camera);
        frames(1);
        const std::vector<double> z = roadZ(p);
        EXPECT_NEAR(z[0], c.first[0], 1e-9) << c.camera;
        EXPECT_NEAR(z[1], c.first[1], 1e-9) << c.camera;
        EXPECT_NEAR(z[2], 120, 1e-9) << c.camera;
        EXPECT_EQ(p.templateIndex, 0) << "a pass visits every road";
    }
    // A long drive keeps the chain whole, its last road 60 to 120 m behind the camera.
    double cz = 180;
    for (; cz < 20000; cz += 7) {
        moveCamera(cz);
        frames(1);
    }
    cz -= 7;
    std::vector<double> z = roadZ(p);
    std::sort(z.begin(), z.end());
    for (size_t k = 1; k < z.size(); ++k) EXPECT_NEAR(z[k] - z[k - 1], 60, 1e-6);
    EXPECT_GE(z.front(), cz - 120 - 1e-6);
    EXPECT_LT(z.front(), cz - 60);
}

TEST_F(RoadPooling, TwoTemplatesAlternateEachStartingWhereThePreviousEnds) {
    camera(0);
    SceneObject& a = roadTemplate("RoadA", {0, 0, 10}, 60);
    SceneObject& b = roadTemplate("RoadB", {0, 0.5, 500}, 40);
    RoadPool& p = roadPool({&a, &b}, 3);
    ASSERT_EQ(p.roads.size(), 6u);
    const double expected[] = {10, 70, 110, 170, 210, 270};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(p.roads[k]->transform().position().z, expected[k], 1e-9) << k;
        EXPECT_EQ(p.roads[k]->name(), k % 2 == 0 ? "RoadA(Clone)" : "RoadB(Clone)");
        EXPECT_EQ(p.roads[k]->transform().position().y, k % 2 == 0 ? 0.0 : 0.5);
    }
    EXPECT_FALSE(a.activeSelf());
    EXPECT_FALSE(b.activeSelf());
    // Each road moves by its own length times six once the camera is two of its own
    // lengths past it: A (60 m) from 120 m on, B (40 m) from 80 m on.
    struct Case {
        double camera;
        double road0, road1;
    } cases[] = {{130, 10, 70}, {130.01, 370, 70}, {150, 370, 70}, {150.01, 370, 310}};
    for (const Case& c : cases) {
        moveCamera(c.camera);
        frames(1);
        EXPECT_NEAR(p.roads[0]->transform().position().z, c.road0, 1e-9) << c.camera;
        EXPECT_NEAR(p.roads[1]->transform().position().z, c.road1, 1e-9) << c.camera;
    }
}

TEST_F(RoadPooling, ManualLengthIgnoresTheGeometry) {
    camera(0);
    SceneObject& a = roadTemplate("RoadA", {0, 0, 0}, 60);
    SceneObject& b = roadTemplate("RoadB", {0, 0, 0}, 13);
    RoadPool& p = roadPool({&a, &b}, 2, false, 25);
    EXPECT_EQ(p.roadLengths, (std::vector<double>{25, 25}));
    EXPECT_EQ(roadZ(p), (std::vector<double>{0, 25, 50, 75}));
}

TEST_F(RoadPooling, NoAmountOrNoTemplatesLayNoRoadButHideTheTemplates) {
    camera(0);
    SceneObject& a = roadTemplate("RoadA", {0, 0, 0}, 60);
    RoadPool& none = roadPool({&a}, 0);
    EXPECT_TRUE(none.roads.empty());
    EXPECT_FALSE(a.activeSelf());
    RoadPool& empty = roadPool({}, 10);
    EXPECT_TRUE(empty.roads.empty());
    frames(2);  // and recycling has nothing to do
}

TEST_F(RoadPooling, CopiesCarryTheTemplatesBakedLighting) {
    camera(0);
    SceneObject& a = roadTemplate("RoadA", {0, 0, 0}, 60, 3);
    RoadPool& p = roadPool({&a}, 2);
    ASSERT_NE(find("SetLightmaps"), nullptr) << "made when the scene has none";
    for (auto& road : p.roads) {
        auto* r = road->findChild("Asphalt")->getComponent<MeshRenderer>();
        EXPECT_EQ(r->lightmapIndex, 3);
        EXPECT_EQ(r->lightmapScaleOffset, Vec4(0.5, 0.25, 0.125, 0.0625));
    }
    BakedLightingCopy& lightmaps = *BakedLightingCopy::instance();
    EXPECT_EQ(lightmaps.referenceRenderers.size(), 2u);
    EXPECT_EQ(lightmaps.targetRenderers.size(), 2u);

    // Renderers pair up by their place in the two trees; the target's extra ones keep theirs.
    SceneObject& from = roadTemplate("From", {0, 0, 0}, 10, 7);
    SceneObject& to = roadTemplate("To", {0, 0, 0}, 10, 1);
    SceneObject& extra = createObject("Extra", &to);
    auto* extraRenderer = extra.addComponent<MeshRenderer>();
    extraRenderer->lightmapIndex = 5;
    lightmaps.alignLightmaps(from, to);
    EXPECT_EQ(to.findChild("Asphalt")->getComponent<MeshRenderer>()->lightmapIndex, 7);
    EXPECT_EQ(extraRenderer->lightmapIndex, 5);
}

}  // namespace

}  // namespace road
