// The page-side script that runs first in every document and frame: it builds
// window.chrome.webview on top of a hidden DevTools binding, and routes permission prompts
// to the host. It captures every built-in it relies on before the page's scripts run, so a
// page that patches JSON, EventTarget or Promise cannot bend what reaches the host.

// The body runs in the page; it must not use anything from this module's scope.
function pageShim(bindingName, entryKey) {
  'use strict';
  const global = globalThis;
  const binding = global[bindingName];
  delete global[bindingName];
  if (typeof binding !== 'function') return;

  const { apply } = Reflect;
  const { defineProperty, freeze } = Object;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const TypeErrorCtor = TypeError;
  const MessageEventCtor = MessageEvent;
  const DOMExceptionCtor = DOMException;
  const PromiseCtor = Promise;
  const setTimeoutFn = setTimeout;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapDelete = Map.prototype.delete;
  const addListener = EventTarget.prototype.addEventListener;
  const removeListener = EventTarget.prototype.removeEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const preventDefault = Event.prototype.preventDefault;
  const toLowerCase = String.prototype.toLowerCase;
  const setHas = Set.prototype.has;
  // location's members are unforgeable own properties: its getter cannot be swapped later.
  const location = global.location;
  const hrefGetter = Object.getOwnPropertyDescriptor(location, 'href').get;
  const locationHref = () => apply(hrefGetter, location, []);
  const activation = global.navigator.userActivation;
  const isUserActive = () => (activation ? activation.isActive : false);

  const send = (envelope) => binding(stringify(envelope));
  const listeners = new EventTarget();

  const webview = freeze({
    postMessage(value) {
      const json = stringify(value); // throws TypeError for cycles and BigInt
      if (json === undefined) throw new TypeErrorCtor('postMessage: the value cannot be represented as JSON');
      send({ type: 'message', source: locationHref(), json, isString: typeof value === 'string' });
    },
    addEventListener(type, listener, options) {
      apply(addListener, listeners, [type, listener, options]);
    },
    removeEventListener(type, listener, options) {
      apply(removeListener, listeners, [type, listener, options]);
    },
  });

  if (global.chrome === undefined || global.chrome === null) {
    defineProperty(global, 'chrome', { value: {}, writable: true, configurable: true, enumerable: false });
  }
  defineProperty(global.chrome, 'webview', { value: webview, writable: false, configurable: false, enumerable: true });

  // Permission prompts wait here for the host's answer: id -> resolve(state).
  const pendingPermissions = new Map();
  let nextPermissionId = 1;
  const askHost = (kind) =>
    new PromiseCtor((resolve) => {
      const id = nextPermissionId++;
      apply(mapSet, pendingPermissions, [id, resolve]);
      send({ type: 'permission', id, kind, url: locationHref(), userInitiated: isUserActive() });
    });
  const askAll = async (kinds) => {
    let allowed = true;
    for (const kind of kinds) allowed = (await askHost(kind)) === 'allow' && allowed;
    return allowed;
  };

  // The host's entry point: not enumerable, not replaceable, under a name only the host knows.
  defineProperty(global, entryKey, {
    value: freeze({
      deliver(json) {
        const data = parse(json);
        // A task per message, in arrival order, as the host's messages arrive in the page.
        setTimeoutFn(() => apply(dispatch, listeners, [new MessageEventCtor('message', { data })]), 0);
      },
      browserKeys(on) {
        browserKeys = on === true;
      },
      zoomControl(on) {
        zoomControl = on === true;
      },
      settle(id, state) {
        const resolve = apply(mapGet, pendingPermissions, [id]);
        if (!resolve) return;
        apply(mapDelete, pendingPermissions, [id]);
        resolve(state);
      },
    }),
    writable: false,
    configurable: false,
    enumerable: false,
  });

  // The runtime's AreBrowserAcceleratorKeysEnabled, as the host puts it (on by default): when it
  // is off, the keys of the browser's own functions are cancelled here, first of all listeners,
  // so that Chromium does not act on them, as the runtime would not. The page still hears them.
  let browserKeys = true;
  const plainKeys = new Set(['f3', 'f5', 'f7', 'f11', 'f12', 'browserback', 'browserforward',
    'browserrefresh', 'browsersearch', 'browserhome', 'browserstop', 'browserfavorites']);
  const controlKeys = new Set(['f', 'g', 'p', 'r', 'f5', '+', '-', '=', '0', 's', 'o', 'u', 'n',
    'w', 't', 'h', 'j', 'd', 'f4']);
  const controlShiftKeys = new Set(['c', 'i', 'j', 'delete', 'b', 'o']);
  const isBrowserKey = (event) => {
    const key = apply(toLowerCase, String(event.key), []);
    const control = event.ctrlKey || event.metaKey;
    if (event.altKey && !control) return key === 'arrowleft' || key === 'arrowright' || key === 'home';
    if (control && event.shiftKey && apply(setHas, controlShiftKeys, [key])) return true;
    if (control) return apply(setHas, controlKeys, [key]);
    return apply(setHas, plainKeys, [key]);
  };
  // IsZoomControlEnabled, likewise (on by default): off, "the user is not able to zoom using
  // Ctrl++, Ctrl+-, or Ctrl+mouse wheel" (WebView2.idl), nor back with Ctrl+0. Chromium zooms on
  // a wheel turned with Ctrl held unless the page cancels it, from a listener that is not passive.
  let zoomControl = true;
  const zoomKeys = new Set(['+', '-', '=', '0', '_']);
  const isZoomKey = (event) =>
    (event.ctrlKey || event.metaKey) && !event.altKey && apply(setHas, zoomKeys, [apply(toLowerCase, String(event.key), [])]);
  apply(addListener, global, ['keydown', (event) => {
    if ((!browserKeys && isBrowserKey(event)) || (!zoomControl && isZoomKey(event))) apply(preventDefault, event, []);
  }, true]);
  apply(addListener, global, ['wheel', (event) => {
    if (!zoomControl && (event.ctrlKey || event.metaKey)) apply(preventDefault, event, []);
  }, { capture: true, passive: false }]);

  const notAllowed = () => new DOMExceptionCtor('Permission denied', 'NotAllowedError');

  if (global.Notification && typeof global.Notification.requestPermission === 'function') {
    const original = global.Notification.requestPermission;
    const NotificationCtor = global.Notification;
    global.Notification.requestPermission = function requestPermission(callback) {
      const result = askHost('notifications').then((state) =>
        state === 'allow' ? apply(original, NotificationCtor, []).then(() => 'granted') : 'denied',
      );
      if (typeof callback === 'function') result.then(callback);
      return result;
    };
  }

  const geolocation = global.navigator.geolocation;
  if (geolocation && typeof geolocation.getCurrentPosition === 'function') {
    const original = geolocation.getCurrentPosition;
    geolocation.getCurrentPosition = function getCurrentPosition(success, failure, options) {
      askHost('geolocation').then((state) => {
        if (state === 'allow') {
          apply(original, geolocation, [success, failure, options]);
        } else if (typeof failure === 'function') {
          failure({ code: 1, message: 'User denied Geolocation', PERMISSION_DENIED: 1, POSITION_UNAVAILABLE: 2, TIMEOUT: 3 });
        }
      });
    };
  }

  const mediaDevices = global.navigator.mediaDevices;
  if (mediaDevices && typeof mediaDevices.getUserMedia === 'function') {
    const original = mediaDevices.getUserMedia;
    mediaDevices.getUserMedia = function getUserMedia(constraints) {
      const kinds = [];
      if (constraints && constraints.video) kinds.push('camera');
      if (constraints && constraints.audio) kinds.push('microphone');
      if (kinds.length === 0) return apply(original, mediaDevices, [constraints]);
      return askAll(kinds).then((allowed) => {
        if (!allowed) throw notAllowed();
        return apply(original, mediaDevices, [constraints]);
      });
    };
  }

  const clipboard = global.navigator.clipboard;
  if (clipboard) {
    for (const name of ['read', 'readText']) {
      const original = clipboard[name];
      if (typeof original !== 'function') continue;
      clipboard[name] = function readClipboard() {
        return askHost('clipboardRead').then((state) => {
          if (state !== 'allow') throw notAllowed();
          return apply(original, clipboard, []);
        });
      };
    }
  }
}

// The script text for Page.addScriptToEvaluateOnNewDocument.
export function shimSource({ bindingName, entryKey }) {
  return `(${pageShim.toString()})(${JSON.stringify(bindingName)}, ${JSON.stringify(entryKey)});`;
}
