#!/usr/bin/python3
"""A loopback stand-in for the web platform's REST API, for the tests.

Every test talks to it under a path prefix of its own (for example
http://127.0.0.1:PORT/MySuite.MyTest-1/heartbeat/ping), so tests running in
parallel neither see each other's requests nor take each other's replies.

Platform calls. Unless a reply is scripted for it, a request gets the
platform's ordinary answer: GET .../heartbeat/ping gives
{"status":"success","request_logs":false}; GET .../pricing/bulk?filename=N
gives {"status":"success","url":"<this server><prefix>/_upload/N"}; PUT to
such an upload address gives an empty 200; any other GET gives
{"status":"success","data":[]} and any other method {"status":"success"}.
Every reply carries "X-RateLimit-Remaining: 100" unless a script says
otherwise.

Customer model. A test that seeds one (POST /_control/model) gets, under its
prefix, a small platform that keeps customers, their addresses, cost centres
and users, and answers the customer calls from them (see Model below).
Scripted replies still come first.

Control API (JSON bodies):
  POST /_control/script   {"method": "GET", "path": "/prefix/heartbeat/ping",
                           "replies": [{"status": 200, "headers": {"Retry-After": "3",
                           "X-RateLimit-Remaining": null}, "body": "...",
                           "body_base64": "..."}]}
      Queues replies for that method and path. A path with a query matches
      only that query; a path without one matches any query. Each reply is
      used once, in order; a header given as null is left out. A reply may
      also give "repeat": N (the body sent N times over, for large replies)
      and "chunked": true (sent in chunks, without a Content-Length).
      Failures on cue: "delay": S waits S seconds before answering (a stalled
      platform; the client's time-out ends it first when shorter); "close":
      true closes the connection without a reply (a lost connection); "pass":
      true lets the platform do the work as usual (the model's or the
      ordinary answer), so that a late or lost reply hides a change that was
      made. With "pass" the status and body given, when given, replace the
      usual answer's. "drip": S sends the body one byte every S seconds
      (a reply that creeps in just fast enough never to stall); "cut": N
      announces the whole body's length but sends only its first N bytes
      and closes the connection (a reply broken off on its way).
  POST /_control/outage   {"after": N, "seconds": S}
      After N more platform requests (of any prefix) the server stops
      listening for S seconds, so that connections are refused, and then
      listens again with its scripts, log and models as they were. For
      fault runs against a stand-in of their own: it refuses every test
      that shares the server.
  GET  /_control/log?prefix=/prefix
      {"requests": [{"method", "path", "headers": [[name, value], ...],
      "body_base64"}]} for every request whose path starts with the prefix,
      in the order they arrived.
  POST /_control/model    {"prefix": "/prefix", "seed": {"customers": [...],
                           "addresses": [...], "cost_centers": [...], "users": [...]}}
      Turns the customer model on for that prefix with these records.
  GET  /_control/model?prefix=/prefix
      The model's records now (users with the password they were sent).
  GET  /_control/ping     {"status":"ok"}
"""

import argparse
import base64
import collections
import json
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
SCRIPTS = collections.defaultdict(collections.deque)  # (method, path[?query]) -> replies
REQUESTS = []  # every platform request, in order
MODELS = {}  # prefix -> Model
OUTAGE = {"after": None, "seconds": 0}  # requests left before an outage, and its length


def default_reply(server_url, method, path, query):
    status, headers, body = 200, {}, None
    params = urllib.parse.parse_qs(query)
    if method == "GET" and path.endswith("/heartbeat/ping"):
        body = {"status": "success", "request_logs": False}
    elif method == "GET" and path.endswith("/pricing/bulk") and "filename" in params:
        prefix = path[: -len("/pricing/bulk")]
        name = urllib.parse.quote(params["filename"][0], safe="")
        body = {"status": "success", "url": server_url + prefix + "/_upload/" + name}
    elif method == "PUT" and "/_upload/" in path:
        body = ""
    elif method == "GET":
        body = {"status": "success", "data": []}
    else:
        body = {"status": "success"}
    if not isinstance(body, str):
        body = json.dumps(body, separators=(",", ":"))
    return {"status": status, "headers": headers, "body": body}


class Model:
    """The platform's customers as far as the customer calls see them.

    Records are plain dicts. A customer: id, account_number, company, phone,
    fax, credit_account, tax, default_billing_address_id. An address: id,
    customer_id, title, name, company, phone, line_1, line_2, line_3, city,
    state, zip, country, code, seller_reference. A cost centre: id,
    customer_id, code, description. A user: id, customer_id (may be None),
    name, email, company, phone, cell, role_id, password,
    default_billing_address. Ids that a seed leaves out are given, and new
    records get the next free id.

    Look-ups by e-mail and by cost-centre code ignore case, as a database
    collation would; an address page holds the customer's addresses from
    from_id on, in id order, with has_more and last_id; a second user with an
    e-mail already taken (any case) is refused.
    """

    ADDRESS = ("title", "name", "company", "phone", "line_1", "line_2", "line_3",
               "city", "state", "zip", "country", "code", "seller_reference")
    CUSTOMER = ("account_number", "company", "phone", "fax", "credit_account", "tax")
    USER = ("name", "email", "company", "phone", "cell", "role_id", "password",
            "default_billing_address")

    def __init__(self, seed):
        self.records = {kind: [dict(r) for r in seed.get(kind, [])]
                        for kind in ("customers", "addresses", "cost_centers", "users")}
        ids = [r["id"] for rs in self.records.values() for r in rs if isinstance(r.get("id"), int)]
        self.next_id = max(ids + [999]) + 1
        for rs in self.records.values():
            for r in rs:
                if "id" not in r:
                    r["id"] = self.new_id()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def state(self):
        return self.records

    def find(self, kind, record_id, **where):
        for r in self.records[kind]:
            if str(r["id"]) == record_id and all(r.get(k) == v for k, v in where.items()):
                return r
        return None

    def address_out(self, a):
        return dict({k: a.get(k) for k in self.ADDRESS}, id=a["id"])

    def customer_out(self, c):
        billing = self.find("addresses", str(c.get("default_billing_address_id")))
        out = {k: c.get(k) for k in self.CUSTOMER}
        out.update(id=c["id"], default_billing_address=self.address_out(billing) if billing else None)
        return out

    def user_out(self, u):
        out = {k: u.get(k) for k in self.USER if k != "password"}
        out.update(id=u["id"], customer_id=u.get("customer_id"))
        return out

    def add(self, kind, fields, **extra):
        record = dict(fields, id=self.new_id(), **extra)
        self.records[kind].append(record)
        return record

    def answer(self, method, path, params, body):
        """(status, reply object), or None for a call the model does not know."""
        def one(name):
            return params.get(name, [""])[0]

        def success(**members):
            return 200, dict({"status": "success"}, **members)

        def missing(what):
            return 404, {"status": "error", "message": what + " not found"}

        parts = [urllib.parse.unquote(p) for p in path.strip("/").split("/")]
        if parts == ["users"] and method == "GET" and "email" in params:
            email = one("email").lower()
            return success(data=[self.user_out(u) for u in self.records["users"]
                                 if (u.get("email") or "").lower() == email])
        if not parts or parts[0] != "customers":
            return None
        if len(parts) == 1:
            if method == "GET" and "account_number" in params:
                found = [c for c in self.records["customers"] if c.get("account_number") == one("account_number")]
                return success(data=[self.customer_out(c) for c in found])
            if method == "GET" and "ids" in params:
                found = [c for c in self.records["customers"] if str(c["id"]) == one("ids")]
                return success(data=[self.customer_out(c) for c in found])
            if method == "POST":
                fields = {k: body.get(k) for k in self.CUSTOMER if k in body}
                customer = self.add("customers", fields, default_billing_address_id=None)
                address = body.get("address")
                if isinstance(address, dict):
                    a = self.add("addresses", {k: address.get(k) for k in self.ADDRESS},
                                 customer_id=customer["id"])
                    if address.get("billing_default") is True:
                        customer["default_billing_address_id"] = a["id"]
                return success(customer=self.customer_out(customer))
            return None
        customer = self.find("customers", parts[1])
        if customer is None:
            return missing("Customer")
        cid = customer["id"]
        rest = parts[2:]
        if rest == [] and method == "PUT":
            customer.update({k: body[k] for k in self.CUSTOMER if k in body})
            return success(customer=self.customer_out(customer))
        if rest == ["addresses"] and method == "GET":
            limit = int(one("limit") or 100)
            start = int(one("from_id") or 0)
            mine = sorted((a for a in self.records["addresses"]
                           if a["customer_id"] == cid and a["id"] >= start), key=lambda a: a["id"])
            page = mine[:limit]
            return success(data=[self.address_out(a) for a in page], has_more=len(mine) > limit,
                           last_id=page[-1]["id"] if page else start)
        if rest == ["addresses"] and method == "POST":
            a = self.add("addresses", {k: body.get(k) for k in self.ADDRESS}, customer_id=cid)
            return success(**self.address_out(a))
        if len(rest) == 2 and rest[0] == "addresses" and method == "PUT":
            a = self.find("addresses", rest[1], customer_id=cid)
            if a is None:
                return missing("Address")
            a.update({k: body[k] for k in self.ADDRESS if k in body})
            return success(**self.address_out(a))
        if rest == ["cost-centers"] and method == "GET":
            code = one("code").lower()
            return success(data=[{k: c.get(k) for k in ("id", "code", "description")}
                                 for c in self.records["cost_centers"]
                                 if c["customer_id"] == cid and (c.get("code") or "").lower() == code])
        if rest == ["cost-centers"] and method == "POST":
            c = self.add("cost_centers", {"code": body.get("code"), "description": body.get("description")},
                         customer_id=cid)
            return success(data=c)
        if len(rest) == 2 and rest[0] == "cost-centers" and method == "DELETE":
            c = self.find("cost_centers", rest[1], customer_id=cid)
            if c is None:
                return missing("Cost centre")
            self.records["cost_centers"].remove(c)
            return success()
        if rest == ["users"] and method == "GET":
            email = one("email").lower()
            return success(data=[self.user_out(u) for u in self.records["users"]
                                 if u.get("customer_id") == cid and (u.get("email") or "").lower() == email])
        if rest == ["users"] and method == "POST":
            email = (body.get("email") or "").lower()
            if any((u.get("email") or "").lower() == email for u in self.records["users"]):
                return 422, {"status": "error", "message": "The email has already been taken."}
            u = self.add("users", {k: body.get(k) for k in self.USER}, customer_id=cid)
            return success(user=self.user_out(u))
        return None


def model_reply(method, path, query, body):
    """The model's reply to a request under a prefix that has one, else None."""
    for prefix, model in MODELS.items():
        if path.startswith(prefix + "/"):
            break
    else:
        return None
    if path[len(prefix):].strip("/").split("/")[0] not in ("customers", "users"):
        return None  # not a customer call (a price file upload, say): the ordinary answers serve it
    params = urllib.parse.parse_qs(query, keep_blank_values=True)
    data = {}
    if method in ("POST", "PUT"):
        try:
            data = json.loads(body.decode("utf-8"))
        except ValueError:
            return {"status": 400, "body": json.dumps({"status": "error", "message": "invalid JSON"})}
    answer = model.answer(method, path[len(prefix):], params, data)
    if answer is None:
        return None
    status, obj = answer
    return {"status": status, "body": json.dumps(obj, separators=(",", ":"))}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "RestStandIn/1.0"

    def log_message(self, fmt, *args):  # keep the test output quiet
        pass

    def _body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _send(self, status, headers, body_bytes, chunked=False, drip=0, cut=None):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(body_bytes)))
        self.end_headers()
        try:
            if cut is not None:
                self.wfile.write(body_bytes[:cut])
                self.wfile.flush()
                self.close_connection = True
                return
            if drip:
                for at in range(len(body_bytes)):
                    self.wfile.write(body_bytes[at:at + 1])
                    self.wfile.flush()
                    time.sleep(drip)
                return
            if not chunked:
                self.wfile.write(body_bytes)
                return
            step = 65536
            for at in range(0, len(body_bytes), step):
                piece = body_bytes[at:at + step]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True  # the client stopped reading (a reply it refuses)

    def _send_json(self, obj, status=200):
        self._send(status, [("Content-Type", "application/json")], json.dumps(obj).encode())

    def _control(self, method, path, query, body):
        if method == "GET" and path == "/_control/ping":
            return self._send_json({"status": "ok"})
        if method == "POST" and path == "/_control/outage":
            spec = json.loads(body.decode("utf-8"))
            with LOCK:
                OUTAGE["after"] = int(spec["after"])
                OUTAGE["seconds"] = float(spec.get("seconds", 0))
            return self._send_json({"status": "ok"})
        if method == "POST" and path == "/_control/script":
            spec = json.loads(body.decode("utf-8"))
            with LOCK:
                SCRIPTS[(spec["method"].upper(), spec["path"])].extend(spec["replies"])
            return self._send_json({"status": "ok"})
        if method == "POST" and path == "/_control/model":
            spec = json.loads(body.decode("utf-8"))
            with LOCK:
                MODELS[spec["prefix"]] = Model(spec.get("seed") or {})
            return self._send_json({"status": "ok"})
        if method == "GET" and path == "/_control/model":
            prefix = urllib.parse.parse_qs(query).get("prefix", [""])[0]
            with LOCK:
                model = MODELS.get(prefix)
                state = json.loads(json.dumps(model.state())) if model else None
            return self._send_json(state)
        if method == "GET" and path == "/_control/log":
            prefix = urllib.parse.parse_qs(query).get("prefix", [""])[0]
            with LOCK:
                found = [r for r in REQUESTS if r["path"].startswith(prefix)]
            return self._send_json({"requests": found})
        return self._send_json({"status": "error", "message": "unknown control call"}, 404)

    def _handle(self):
        method = self.command.upper()
        split = urllib.parse.urlsplit(self.path)
        path, query = split.path, split.query
        body = self._body()
        if path.startswith("/_control/"):
            return self._control(method, path, query, body)

        with LOCK:
            REQUESTS.append({
                "method": method,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body_base64": base64.b64encode(body).decode("ascii"),
            })
            reply = None
            for key in ((method, path + "?" + query), (method, path)):
                queue = SCRIPTS.get(key)
                if queue:
                    reply = queue.popleft()
                    break
            outage = False
            if OUTAGE["after"] is not None:
                OUTAGE["after"] -= 1
                outage = OUTAGE["after"] <= 0
                if outage:
                    OUTAGE["after"] = None
        if outage:
            threading.Thread(target=self.server.shutdown, daemon=True).start()
        scripted = reply
        if reply is not None and reply.get("delay"):
            time.sleep(float(reply["delay"]))
        if reply is not None and reply.get("close") and not reply.get("pass"):
            self.close_connection = True
            return
        if reply is None or reply.get("pass"):
            with LOCK:
                try:
                    reply = model_reply(method, path, query, body)
                except Exception as e:  # a fault of the stand-in: say so rather than drop the line
                    reply = {"status": 500, "body": "stand-in model failed: %r" % e}
            if reply is None:
                reply = default_reply(self.server.url, method, path, query)
            if scripted is not None:
                if scripted.get("close"):
                    self.close_connection = True
                    return
                reply = dict(reply)
                for key in ("status", "body", "body_base64", "headers"):
                    if key in scripted:
                        reply[key] = scripted[key]
                if "body_base64" in scripted:
                    reply.pop("body", None)

        headers = {"Content-Type": "application/json", "X-RateLimit-Remaining": "100"}
        headers.update(reply.get("headers") or {})
        if "body_base64" in reply:
            payload = base64.b64decode(reply["body_base64"])
        else:
            payload = reply.get("body", "").encode("utf-8")
        payload *= int(reply.get("repeat", 1))
        drip = float((scripted or {}).get("drip") or 0)
        cut = (scripted or {}).get("cut")
        self._send(int(reply.get("status", 200)),
                   [(k, v) for k, v in headers.items() if v is not None], payload,
                   bool(reply.get("chunked", False)), drip, None if cut is None or cut < 0 else int(cut))

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = _handle


class StandInServer(ThreadingHTTPServer):
    # The whole suite calls this one server at once from many test programs.
    # socketserver listens with a backlog of 5: on a loaded machine, where
    # this process is slow to accept, further connections are dropped, and
    # the client's next try a second later runs into a test's short connect
    # time-out as if the platform were down.
    request_queue_size = 128
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args()
    while True:
        server = StandInServer(("127.0.0.1", args.port), Handler)
        server.url = "http://127.0.0.1:%d" % args.port
        server.serve_forever()
        # An outage: nothing listens (connections are refused) until it ends.
        server.server_close()
        time.sleep(OUTAGE["seconds"])


if __name__ == "__main__":
    main()
