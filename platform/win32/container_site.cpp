/*
 * Implements the reference-counted container side of the embedded browser. create builds the site
 * with placement new in a process-heap block with the count 1; Release runs the destructor and
 * frees the block when the count reaches 0, and the destructor first releases any object still
 * held. QueryInterface hands out this one object under each of its interfaces with a fresh
 * reference, and most site, frame and dispatch calls just return a fixed result.
 */
#include "platform/win32/container_site.h"
#include "platform/win32/com_ids.h"

#include <new>

namespace platform {

// No zeroing is needed: the constructor and the member initializers set every field.
ContainerSite* ContainerSite::create(HWND window) {
  void* block = HeapAlloc(GetProcessHeap(), 0, sizeof(ContainerSite));
  return block ? new (block) ContainerSite(window) : nullptr;
}

ContainerSite::~ContainerSite() {
  if (object) object->Release();
}

STDMETHODIMP ContainerSite::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // IUnknown is always answered through the IOleClientSite base, so every query for it gives the
  // same pointer.
  if (IsEqualIID(iid, com_ids::kUnknown) || IsEqualIID(iid, com_ids::kOleClientSite)) {
    *out = static_cast<IOleClientSite*>(this);
  } else if (IsEqualIID(iid, com_ids::kOleInPlaceSite)) {
    *out = static_cast<IOleInPlaceSite*>(this);
  } else if (IsEqualIID(iid, com_ids::kOleInPlaceFrame)) {
    *out = static_cast<IOleInPlaceFrame*>(this);
  } else if (IsEqualIID(iid, com_ids::kDispatch)) {
    *out = static_cast<IDispatch*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ContainerSite::AddRef() { return static_cast<ULONG>(++references_); }

STDMETHODIMP_(ULONG) ContainerSite::Release() {
  const LONG left = --references_;
  if (left == 0) {
    // The destructor call and HeapFree undo create's placement new; the count was copied to left
    // because the object is gone afterwards.
    this->~ContainerSite();
    HeapFree(GetProcessHeap(), 0, this);
  }
  return static_cast<ULONG>(left);
}

STDMETHODIMP ContainerSite::SaveObject() { return E_NOTIMPL; }

STDMETHODIMP ContainerSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  // Failing calls clear their out pointer where one is given.
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP ContainerSite::GetContainer(IOleContainer** container) {
  if (container) *container = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP ContainerSite::ShowObject() { return S_OK; }
STDMETHODIMP ContainerSite::OnShowWindow(BOOL) { return S_OK; }
STDMETHODIMP ContainerSite::RequestNewObjectLayout() { return E_NOTIMPL; }

STDMETHODIMP ContainerSite::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_;
  // The stored window is handed out even once it is destroyed; S_FALSE then reports that.
  return IsWindow(window_) ? S_OK : S_FALSE;
}

STDMETHODIMP ContainerSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::CanInPlaceActivate() { return S_OK; }
STDMETHODIMP ContainerSite::OnInPlaceActivate() { return S_OK; }
STDMETHODIMP ContainerSite::OnUIActivate() { return S_OK; }

// The site doubles as the frame and is returned with a reference the caller releases. There is no
// document window, the object's place and clip are the whole client area, and there is no
// accelerator table.
STDMETHODIMP ContainerSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                             RECT* place, RECT* clip, OLEINPLACEFRAMEINFO* info) {
  if (!frame || !document || !place || !clip || !info) return E_POINTER;
  *frame = static_cast<IOleInPlaceFrame*>(this);
  AddRef();
  *document = nullptr;
  RECT client{};
  GetClientRect(window_, &client);
  *place = client;
  *clip = client;
  info->cb = sizeof(OLEINPLACEFRAMEINFO);
  info->fMDIApp = FALSE;
  info->hwndFrame = window_;
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}

STDMETHODIMP ContainerSite::Scroll(SIZE) { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::OnUIDeactivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::OnInPlaceDeactivate() { return S_OK; }
STDMETHODIMP ContainerSite::DiscardUndoState() { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::DeactivateAndUndo() { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::OnPosRectChange(const RECT*) { return S_OK; }

STDMETHODIMP ContainerSite::GetBorder(RECT*) { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::RequestBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::SetBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::SetMenu(HMENU, HOLEMENU, HWND) { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::RemoveMenus(HMENU) { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP ContainerSite::EnableModeless(BOOL) { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::TranslateAccelerator(MSG*, WORD) { return S_OK; }

STDMETHODIMP ContainerSite::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
STDMETHODIMP ContainerSite::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

STDMETHODIMP ContainerSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  // Every requested name is reported unknown: count entries of ids are set to DISPID_UNKNOWN.
  if (ids)
    for (UINT i = 0; i < count; i++) ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP ContainerSite::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  // No member can be called through this interface.
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace platform
