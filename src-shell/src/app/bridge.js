// Injected at document start into the shell's own pages: the interface's one way to reach the
// native commands. Calls travel as POST requests to /ipc/<command> on the shell's origin. The shell
// wraps this file in a scope of its own and calls defineBridge with the origins whose pages get
// the bridge.
function defineBridge(allowedOrigins) {
  if (!allowedOrigins.includes(location.origin)) return;
  const base = location.origin === "app://localhost" ? "" : "app://localhost";

  // Raw bodies cross as one ArrayBuffer: WebKit fails on Blob request bodies, and only the
  // viewed bytes of a typed array belong to the call.
  async function encode(payload) {
    if (payload instanceof ArrayBuffer)
      return { body: payload, type: "application/octet-stream" };
    if (ArrayBuffer.isView(payload)) {
      const bytes = new Uint8Array(payload.byteLength);
      bytes.set(
        new Uint8Array(payload.buffer, payload.byteOffset, payload.byteLength),
      );
      return { body: bytes.buffer, type: "application/octet-stream" };
    }
    if (payload instanceof Blob)
      return {
        body: await payload.arrayBuffer(),
        type: "application/octet-stream",
      };
    return {
      body: JSON.stringify(payload === undefined ? {} : payload),
      type: "application/json",
    };
  }

  async function invoke(command, payload, options) {
    const { body, type } = await encode(payload);
    const headers = new Headers((options && options.headers) || {});
    headers.set("content-type", type);
    const response = await fetch(`${base}/ipc/${encodeURIComponent(command)}`, {
      method: "POST",
      headers,
      body,
    });
    if (!response.ok) throw new Error(await response.text());
    const replyType = response.headers.get("content-type") || "";
    return replyType.startsWith("application/json")
      ? response.json()
      : response.arrayBuffer();
  }

  Object.defineProperty(window, "__QUORVALE_SHELL__", {
    value: Object.freeze({ invoke }),
    enumerable: false,
  });
}
