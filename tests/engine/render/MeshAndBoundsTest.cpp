// Meshes built at run time, model files, renderer bounds (headless, no GL) and cameras.

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/rendering.h"

namespace {

using engine::Vec3;

// Each axis is compared on its own, so eps bounds the error per component and not the distance
// between the points.
void expectNear(Vec3 a, Vec3 b, double eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

TEST(Meshes, BuiltFromArraysWithSubMeshesAndNormals) {
    engine::Engine engine;
    auto mesh = engine::Mesh::create();
    // A quad in the xz plane, facing up (front faces wind clockwise seen from above).
    mesh->setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    mesh->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->setColors(std::vector<engine::Color>(4, engine::Color::white()));
    mesh->setTangents(std::vector<engine::Vec4>(4, engine::Vec4{1, 0, 0, 1}));
    // The quad is cut along its 0-2 diagonal, one triangle to each sub-mesh. For 0, 1, 2 the edges
    // (0,0,1) and (1,0,1) have the cross product (0,1,0), which is the upward normal expected
    // below.
    ASSERT_TRUE(mesh->setTriangles({0, 1, 2}, 0));
    ASSERT_TRUE(mesh->setTriangles({0, 2, 3}, 1));
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->subMeshTriangles(1), (std::vector<int>{0, 2, 3}));
    ASSERT_TRUE(mesh->setTriangles({0, 1, 2, 0, 2, 3}, 0));  // growing the first moves the second
    // The joined list holds the sub-meshes in order: six indices of sub-mesh 0, then three of
    // sub-mesh 1, which now start at 6 instead of 3.
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 2, 3}));
    EXPECT_EQ(mesh->subMeshTriangles(1), (std::vector<int>{0, 2, 3}));
    mesh->recalculateNormals();
    for (Vec3 n : mesh->normals()) expectNear(n, {0, 1, 0}, 1e-12, "normal");
    // No call asks for the bounds to be recalculated. The vertices span 0 to 1 in x and z and stay
    // at 0 in y, hence the centre (0.5, 0, 0.5).
    expectNear(mesh->bounds().center, {0.5, 0, 0.5}, 1e-12, "centre");

    engine::LogCapture log;
    // Taken after the accepted edits, so an unchanged version later shows that a refused call did
    // not count as a change.
    uint64_t version = mesh->version();
    EXPECT_FALSE(mesh->setTriangles({0, 1, 9}, 0)) << "an index past the vertices";
    EXPECT_FALSE(mesh->setTriangles({0, 1}, 0)) << "not whole triangles";
    EXPECT_EQ(mesh->version(), version);
    // The six indices of the last accepted call are still there: a refused list is not stored in
    // part.
    EXPECT_EQ(mesh->subMeshTriangles(0).size(), 6u);
    EXPECT_EQ(log.lines().size(), 2u);

    // Rebuilt whole, as a skid-mark ring does, the arrays keep their capacity.
    mesh->clear();
    EXPECT_EQ(mesh->vertexCount(), 0);
    // Clearing counts as a change, so code that compares versions can tell that the mesh was
    // emptied.
    EXPECT_GT(mesh->version(), version);
}

TEST(Meshes, ModelFilesLoadWithTheirMaterials) {
    engine::Engine engine;
    auto car = engine::Mesh::load("models/car.glb");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->subMeshCount(), 7);
    // An assertion that stops the test, because entries 0 and 5 are read next and would lie
    // outside a shorter list.
    ASSERT_EQ(car->modelMaterials().size(), 7u);
    EXPECT_GT(car->modelMaterials()[0]->color.r, 0.5f) << "a red body";
    EXPECT_TRUE(car->modelMaterials()[5]->emissionEnabled) << "glowing headlights";
    // 1.8 m wide with the rims outside, 4.2 m long, standing on the ground; the headlights are at the front (+z).
    expectNear(car->bounds().size(), {1.96, 1.43, 4.24}, 0.005, "size");
    EXPECT_NEAR(car->bounds().min().y, 0.0, 1e-6);
    // Equal pointers mean that both callers hold the same mesh, so a change made through one is
    // seen by the other.
    EXPECT_EQ(engine::Mesh::load("models/car.glb"), car) << "loaded once";
    // Opened after the successful loads, so the two lines counted below belong to the missing file
    // and the unknown built-in name.
    engine::LogCapture log;
    EXPECT_EQ(engine::Mesh::load("models/none.glb"), nullptr);
    EXPECT_EQ(engine::Mesh::load("builtin:teapot"), nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(Renderers, WorldBoundsFollowTheTransformHeadless) {
    engine::Engine engine;
    engine::SceneObject& o = engine::createObject("Segment");
    o.addComponent<engine::MeshFilter>()->mesh = engine::Mesh::load("builtin:cube");
    auto* r = o.addComponent<engine::MeshRenderer>();
    // At z = 30000 neighbouring floats lie about 0.002 apart, so the 1e-9 tolerance below holds
    // only if positions and bounds are kept in double precision.
    o.transform().setPosition({1, 2, 30000});
    o.transform().setLocalScale({2, 1, 4});
    expectNear(r->bounds().center, {1, 2, 30000}, 1e-9, "centre");
    // The built-in cube has sides of 1, so the size equals the scale. No frame has run since the
    // transform was set.
    expectNear(r->bounds().size(), {2, 1, 4}, 1e-9, "size");
    o.transform().setEulerAngles({0, 90, 0});
    // The box stays aligned to the world axes, so a quarter turn about y swaps the x and z sizes:
    // 2, 1, 4 becomes 4, 1, 2.
    expectNear(r->bounds().size(), {4, 1, 2}, 1e-9, "turned a quarter");
    // A child renderer's bounds are in world space too.
    engine::SceneObject& child = engine::createObject("Marker", &o);
    child.addComponent<engine::MeshFilter>()->mesh = engine::Mesh::load("builtin:sphere");
    auto* cr = child.addComponent<engine::MeshRenderer>();
    child.transform().setLocalPosition({0, 2, 0});
    // The parent stands at y = 2 with a y scale of 1, and its turn about y leaves an upward offset
    // alone, so the child is at 2 + 2 = 4.
    expectNear(cr->bounds().center, {1, 4, 30000}, 1e-9, "child centre");
}

TEST(Renderers, OwnMaterialCopiesLeaveTheSharedOneAlone) {
    engine::Engine engine;
    auto shared = std::make_shared<engine::Material>();
    engine::SceneObject& a = engine::createObject("A");
    engine::SceneObject& b = engine::createObject("B");
    auto* ra = a.addComponent<engine::MeshRenderer>();
    auto* rb = b.addComponent<engine::MeshRenderer>();
    ra->materials = {shared};
    rb->materials = {shared};
    // The first call gives this renderer a copy of its own; the calls after it return that same
    // copy.
    auto own = ra->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(ra->material(), own) << "the copy is made once";
    own->enableKeyword("_EMISSION");
    own->setColor("_EmissionColor", {1, 0.5f, 0});
    EXPECT_TRUE(own->hasProperty("_EmissionColor"));
    EXPECT_EQ(own->getColor("_EmissionColor"), (engine::Color{1, 0.5f, 0}));
    EXPECT_FALSE(shared->emissionEnabled);
    // The other renderer still refers to the original object, so editing the copy cannot recolour
    // it.
    EXPECT_EQ(rb->sharedMaterial(), shared);
    shared->lit = false;
    EXPECT_FALSE(shared->hasProperty("_EmissionColor")) << "unlit materials have no emission";
}

TEST(Cameras, TheMainCameraAndScreenPositions) {
    engine::Engine engine;
    engine::SceneObject& side = engine::createObject("Mirror");
    side.addComponent<engine::Camera>();
    // A camera without the MainCamera tag is not picked, even when it is the sole camera in the
    // scene.
    EXPECT_EQ(engine::Camera::main(), nullptr);
    engine::SceneObject& o = engine::createObject("KX_Camera");
    o.setTag("MainCamera");
    auto* cam = o.addComponent<engine::Camera>();
    cam->fieldOfView = 50;
    EXPECT_EQ(engine::Camera::main(), cam);
    o.transform().setPosition({0, 0, 40000});
    Vec3 ahead = cam->worldToScreenPoint({0, 0, 40010});
    // The default screen is 1280 by 720, so a point straight ahead lands on its centre, (640,
    // 360). The z of the result is the distance in front of the camera, 40010 - 40000 = 10.
    EXPECT_NEAR(ahead.x, 640, 1e-6);
    EXPECT_NEAR(ahead.y, 360, 1e-6);
    EXPECT_NEAR(ahead.z, 10, 1e-6);
    EXPECT_GT(cam->worldToScreenPoint({1, 1, 40010}).x, 640) << "+x is to the right of the screen";
    EXPECT_GT(cam->worldToScreenPoint({1, 1, 40010}).y, 360);
    expectNear(cam->screenPointToDirection({640, 360}), {0, 0, 1}, 1e-9, "through the centre");
    cam->setEnabled(false);
    // A disabled camera loses its place as main, and the untagged one does not step in for it.
    EXPECT_EQ(engine::Camera::main(), nullptr);
}

TEST(Particles, EmitAtTheirRateAndLiveTheirLifetime) {
    engine::Engine engine;
    engine::SceneObject& o = engine::createObject("Smoke");
    auto* ps = o.addComponent<engine::ParticleSystem>();
    ps->emissionRate = 30;
    ps->startLifetime = 0.5;
    engine.runFrames(60);  // one second
    EXPECT_EQ(ps->particleCount(), 15) << "half a second of particles alive at 30 per second";
    ps->emissionEnabled = false;
    // Half a second is 30 frames; one more lets the youngest particle outlive its lifetime too.
    engine.runFrames(31);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->emissionEnabled = true;
    ps->stop();
    // A stopped system emits nothing over time, even though its emission is enabled again.
    engine.runFrames(10);
    EXPECT_EQ(ps->particleCount(), 0);
    // A direct burst works on a stopped system, and its particles are counted without a frame in
    // between.
    ps->emit(5);
    EXPECT_EQ(ps->particleCount(), 5);
}

}  // namespace
