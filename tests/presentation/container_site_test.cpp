// The container side of the embedded browser: which interfaces the site
// answers, its reference count, and the answers of its methods.
#ifdef _WIN32
#include "platform/win32/container_site.h"

#include <ocidl.h>

#include <gtest/gtest.h>

namespace {

using platform::ContainerSite;

// A plain child-less window for the site to stand in.
class ContainerSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    // TearDown expects Release to return 0 here, so create hands back one reference, and each test
    // must leave the count where it found it.
    site_ = ContainerSite::create(window_);
    ASSERT_NE(site_, nullptr);
  }
  void TearDown() override {
    if (site_) {
      EXPECT_EQ(site_->Release(), 0u);
    }
    // The window goes only after the site; a test that destroys the window itself sets window_ to
    // null.
    if (window_) DestroyWindow(window_);
  }
  HWND window_ = nullptr;
  ContainerSite* site_ = nullptr;
};

TEST_F(ContainerSiteTest, AnswersItsFourInterfacesAndNoOther) {
  // IUnknown answers with the IOleClientSite pointer. IOleWindow is refused although both in-place
  // interfaces derive from it, and so are the object-side interfaces.
  const struct {
    const IID* iid;
    void* expected;
  } cases[] = {
      {&IID_IUnknown, static_cast<IOleClientSite*>(site_)},
      {&IID_IOleClientSite, static_cast<IOleClientSite*>(site_)},
      {&IID_IOleInPlaceSite, static_cast<IOleInPlaceSite*>(site_)},
      {&IID_IOleInPlaceFrame, static_cast<IOleInPlaceFrame*>(site_)},
      {&IID_IOleWindow, nullptr},
      {&IID_IDispatch, static_cast<IDispatch*>(site_)},
      {&IID_IOleObject, nullptr},
      {&IID_IOleInPlaceObject, nullptr},
      {&IID_IPersistStreamInit, nullptr},
  };
  int index = 0;
  for (const auto& c : cases) {
    // A non-null sentinel shows that a refusal writes null into out.
    void* out = reinterpret_cast<void*>(1);
    const HRESULT result = site_->QueryInterface(*c.iid, &out);
    EXPECT_EQ(out, c.expected) << index;
    if (c.expected) {
      EXPECT_EQ(result, S_OK) << index;
      // Each answer counts as a reference; the same object answers through
      // every one of its interfaces.
      void* again = nullptr;
      EXPECT_EQ(static_cast<IUnknown*>(out)->QueryInterface(IID_IDispatch, &again), S_OK) << index;
      EXPECT_EQ(again, static_cast<IDispatch*>(site_)) << index;
      // create, out and again hold one reference each, so releasing again leaves 2 and releasing
      // out leaves 1.
      EXPECT_EQ(static_cast<IUnknown*>(again)->Release(), 2u) << index;
      EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 1u) << index;
    } else {
      EXPECT_EQ(result, E_NOINTERFACE) << index;
    }
    index++;
  }
}

TEST_F(ContainerSiteTest, CountsReferencesAndReleasesTheObjectItHolds) {
  EXPECT_EQ(site_->AddRef(), 2u);
  EXPECT_EQ(site_->AddRef(), 3u);
  EXPECT_EQ(site_->Release(), 2u);
  EXPECT_EQ(site_->Release(), 1u);
  // The object the site holds goes with the site's last reference.
  ContainerSite* holder = ContainerSite::create(window_);
  ASSERT_NE(holder, nullptr);
  // This is the reference handed over to holder->object; holder's last Release must give it back.
  site_->AddRef();
  holder->object = static_cast<IOleClientSite*>(site_);
  EXPECT_EQ(holder->Release(), 0u);
  // AddRef returning 2 shows that site_ is back to its single reference from create.
  EXPECT_EQ(site_->AddRef(), 2u);
  EXPECT_EQ(site_->Release(), 1u);
}

TEST_F(ContainerSiteTest, MethodAnswers) {
  // Each method is called once while the table is built, and the results are compared afterwards.
  const struct {
    const char* name;
    HRESULT result;
    HRESULT expected;
  } cases[] = {
      {"SaveObject", site_->SaveObject(), E_NOTIMPL},
      {"ShowObject", site_->ShowObject(), S_OK},
      {"OnShowWindow", site_->OnShowWindow(TRUE), S_OK},
      {"RequestNewObjectLayout", site_->RequestNewObjectLayout(), E_NOTIMPL},
      {"ContextSensitiveHelp", site_->ContextSensitiveHelp(TRUE), E_NOTIMPL},
      {"CanInPlaceActivate", site_->CanInPlaceActivate(), S_OK},
      {"OnInPlaceActivate", site_->OnInPlaceActivate(), S_OK},
      {"OnUIActivate", site_->OnUIActivate(), S_OK},
      {"Scroll", site_->Scroll(SIZE{1, 1}), E_NOTIMPL},
      {"OnUIDeactivate", site_->OnUIDeactivate(FALSE), E_NOTIMPL},
      {"OnInPlaceDeactivate", site_->OnInPlaceDeactivate(), S_OK},
      {"DiscardUndoState", site_->DiscardUndoState(), E_NOTIMPL},
      {"DeactivateAndUndo", site_->DeactivateAndUndo(), E_NOTIMPL},
      {"OnPosRectChange", site_->OnPosRectChange(nullptr), S_OK},
      {"GetBorder", site_->GetBorder(nullptr), E_NOTIMPL},
      {"RequestBorderSpace", site_->RequestBorderSpace(nullptr), E_NOTIMPL},
      {"SetBorderSpace", site_->SetBorderSpace(nullptr), E_NOTIMPL},
      {"SetActiveObject", site_->SetActiveObject(nullptr, nullptr), E_NOTIMPL},
      {"InsertMenus", site_->InsertMenus(nullptr, nullptr), E_NOTIMPL},
      {"SetMenu", site_->SetMenu(nullptr, nullptr, nullptr), E_NOTIMPL},
      {"RemoveMenus", site_->RemoveMenus(nullptr), E_NOTIMPL},
      {"SetStatusText", site_->SetStatusText(L"x"), S_OK},
      {"EnableModeless", site_->EnableModeless(TRUE), E_NOTIMPL},
      {"TranslateAccelerator", site_->TranslateAccelerator(nullptr, 0), S_OK},
      {"GetTypeInfoCount", site_->GetTypeInfoCount(nullptr), E_NOTIMPL},
      {"GetTypeInfo", site_->GetTypeInfo(0, 0, nullptr), E_NOTIMPL},
      {"Invoke", site_->Invoke(1, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;

  // The sentinel shows that GetContainer writes null when it refuses; for GetMoniker only the
  // result is checked.
  IOleContainer* container = reinterpret_cast<IOleContainer*>(1);
  EXPECT_EQ(site_->GetContainer(&container), E_NOINTERFACE);
  EXPECT_EQ(container, nullptr);
  IMoniker* moniker = reinterpret_cast<IMoniker*>(1);
  EXPECT_EQ(site_->GetMoniker(0, 0, &moniker), E_NOTIMPL);

  wchar_t name[] = L"anything";
  LPOLESTR names[] = {name, name};
  DISPID ids[2] = {5, 6};
  // Every requested id is overwritten with DISPID_UNKNOWN, replacing the preset 5 and 6.
  EXPECT_EQ(site_->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

TEST_F(ContainerSiteTest, WindowAndWindowContext) {
  HWND window = nullptr;
  EXPECT_EQ(static_cast<IOleInPlaceSite*>(site_)->GetWindow(&window), S_OK);
  EXPECT_EQ(window, window_);
  window = nullptr;
  EXPECT_EQ(static_cast<IOleInPlaceFrame*>(site_)->GetWindow(&window), S_OK);
  EXPECT_EQ(window, window_);

  IOleInPlaceFrame* frame = nullptr;
  // The sentinel checks that no separate document window is given back.
  IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
  RECT place{9, 9, 9, 9};
  RECT clip{9, 9, 9, 9};
  OLEINPLACEFRAMEINFO info{};
  ASSERT_EQ(site_->GetWindowContext(&frame, &document, &place, &clip, &info), S_OK);
  EXPECT_EQ(frame, static_cast<IOleInPlaceFrame*>(site_));
  EXPECT_EQ(document, nullptr);
  RECT client{};
  GetClientRect(window_, &client);
  // Both the position and the clip rectangle are the whole client area of the site's window.
  for (const RECT& r : {place, clip}) {
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, client.bottom);
  }
  // info was zeroed, so cb, hwndFrame and the others are filled in by the site.
  EXPECT_EQ(info.cb, sizeof(OLEINPLACEFRAMEINFO));
  EXPECT_FALSE(info.fMDIApp);
  EXPECT_EQ(info.hwndFrame, window_);
  EXPECT_EQ(info.haccel, nullptr);
  EXPECT_EQ(info.cAccelEntries, 0u);
  // Releasing it leaves only the reference from create.
  EXPECT_EQ(frame->Release(), 1u);  // the frame came with a reference

  // A window that is gone: S_FALSE.
  DestroyWindow(window_);
  // Cleared so that TearDown does not destroy the window a second time.
  window_ = nullptr;
  EXPECT_EQ(site_->GetWindow(&window), S_FALSE);
}

}  // namespace
#endif
