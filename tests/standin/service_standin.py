#!/usr/bin/env python3
"""A loopback HTTPS stand-in for the online services Bramloft talks to, for tests only.

Start it with a folder of its own (made when missing):

    python3 tests/standin/service_standin.py DIR

It makes a throw-away certificate authority and a server certificate for 127.0.0.1 and
localhost in DIR with openssl, listens on 127.0.0.1 on free ports, and writes one JSON line
to standard output when it is ready:

    {"port": 40123, "silent_port": 40124, "ca": "DIR/ca.pem"}

Only the test that started it trusts DIR/ca.pem (hand it to the client under test, never to the
program through its environment). It serves until its standard input closes, so it ends with
the test that started it, or until SIGTERM. DIR/requests.log gets one line per request, the
method and the path without its query, and "SILENT" for each connection to the silent port.

Routes (on https://127.0.0.1:PORT):

SimpleFIN Bridge
  POST /simplefin/claim/TOKEN   first claim of a token: 200 with an Access URL
                                https://USER:PASSWORD@127.0.0.1:PORT/simplefin/bridge; later
                                claims of the same token: 403
  GET  /simplefin/bridge/info   {"versions": ["1.0", "2.0"]}
  GET  /simplefin/bridge/accounts?version=2&start-date=S
                                with Basic authorization of a claimed Access URL: three accounts
                                (USD checking, JPY savings, flight miles in a currency of their
                                own) with transactions posted since S, one pending transaction
                                and one not yet posted (posted 0, no pending flag), and "errlist"
                                with "code" and "message" ("errors" without version 2); from the
                                second download with the same credentials on, the bank has
                                changed the amount of one posted transaction (a tip added) and
                                posted one more; 403 without valid credentials
                                An Access URL claimed with a token that begins "readings-" gets
                                the readings bank instead: a checking account in " usd " with a
                                "Coffee Cart" purchase c-100, a purchase flagged pending "true"
                                and a payee behind a right-to-left override, and savings in
                                "eur"; from its second download on, a same-day twin c-101 of the
                                purchase is listed before it. One that begins "points-" gets a
                                bank whose only account is kept in points.
  GET  /simplefin/bridge/accounts?...&scene=NAME
                                the same, with another bank's accounts, posted five days ago:
                                "twins" (Twin Bank: two accounts named Checking, +10.00 and
                                +20.00), "everyday" (Bank X: Everyday, -12.34 at Coffee House and
                                +2500.00 payroll), "yen" (Bank X: Savings in JPY, +150000); in the
                                older form without version 2 (the bank's "org" with a domain of its
                                own, no connections);
                                "everyday-tip" (Bank X's Everyday again, the bank's Coffee House
                                now -12.99), "alpha" and "beta" (two banks' accounts both of id
                                "1", entries both from "t1"), "number-checking" and
                                "number-savings" (two accounts of one connection, entries of
                                both numbered from "1"), "fee" (Fee Bank's account "f-1", whose
                                entry "2" equals Number Bank's checking entry "2"), "alpha-second"
                                (a second login at Alpha Bank, its account "1" too, with an entry
                                "t1"); scenes joined by "+" in one download
  GET  /simplefin/bridge/accounts?...&accounts=N
                                Many Bank: N checking accounts of one connection (at most
                                10,000), "Account 00001" on, each with one entry posted five days
                                ago, the same in every download
Alpha Vantage
  GET  /query?function=GLOBAL_QUOTE&symbol=S&apikey=K
  GET  /query?function=TIME_SERIES_DAILY&symbol=S&outputsize=compact&apikey=K
                                symbols AAPL, MSFT, BRK.B, ^GSPC and TSCO.LON are known (prices of
                                the trading days up to 2024-06-28); EXPO's latest price is written
                                "1e400"; another symbol gets an empty "Global Quote" or an "Error
                                Message". A key beginning "LIMIT" gets the daily-limit notice, one
                                beginning "BAD" or a missing key the invalid-key notice, in
                                "Information"; one beginning "GONE" the same notice as an "Error
                                Message".
Others
  GET  /big?bytes=N&framing=length|close
                                N bytes of "x", with Content-Length, or without it until the
                                connection closes
  GET  /big-header?bytes=N      a short answer whose head holds one header line of N bytes
  GET  /redirect                302 to /echo with a short body
  GET  /latin1                  a text in ISO-8859-1
  GET  /slow?seconds=S[&stall=body]
                                answers after S seconds; with stall=body the head comes at once
                                and the body after S seconds
  GET  /status/CODE[?held=1]    that status with a short body; with held, the body ends with the
                                number of /slow requests being held as it is answered
  GET|POST /echo                the request as JSON: method, path (with query), headers as
                                [name, value] pairs in the order received
  GET|POST /not-http?first=LINE LINE (by default an SSH greeting) and a blank line, with no HTTP
                                status line before them, then the connection closes
A connection to the silent port is accepted and never answered.
"""

import base64
import datetime
from decimal import Decimal
import http.server
import json
import os
import secrets
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

LAST_TRADING_DAY = datetime.date(2024, 6, 28)
QUOTE_PRICES = {"AAPL": 210.62, "MSFT": 446.95, "BRK.B": 406.80, "^GSPC": 5460.48, "TSCO.LON": 2.99}
LIMIT_NOTICE = (
    "Thank you for using Alpha Vantage! Our standard API rate limit is 25 requests per day. "
    "Please subscribe to any of the premium plans at https://www.alphavantage.co/premium/ "
    "to instantly remove all daily rate limits."
)
KEY_NOTICE = (
    "the parameter apikey is invalid or missing. Please claim your free API key on "
    "(https://www.alphavantage.co/support/#api-key). It should take less than 20 seconds."
)
DAY = 86400


def make_certificates(folder):
    """A CA and a server certificate signed by it, valid for two days."""
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Bramloft test CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


class Bridge:
    """The SimpleFIN side: claimed tokens and the credentials they handed out."""

    def __init__(self):
        self.lock = threading.Lock()
        self.claimed = set()
        self.credentials = {}  # (user, password) -> the bank they download from
        self.downloaded = set()

    def claim(self, token):
        with self.lock:
            if token in self.claimed:
                return None
            self.claimed.add(token)
            user, password = "user" + secrets.token_hex(4), secrets.token_hex(12)
            bank = token.partition("-")[0]
            self.credentials[(user, password)] = bank if bank in OTHER_BANKS else "standard"
            return user, password

    def bank(self, header):
        """The bank the credentials download from, or None when they are no valid credentials."""
        if not header or not header.startswith("Basic "):
            return None
        try:
            user, _, password = base64.b64decode(header[6:], validate=True).decode().partition(":")
        except ValueError:
            return None
        with self.lock:
            return self.credentials.get((user, password))

    def downloaded_before(self, header):
        """Whether these credentials downloaded before; counts this download."""
        with self.lock:
            before = header in self.downloaded
            self.downloaded.add(header)
            return before


def account_set(start, version2, later):
    now = int(time.time())
    checking = [
        {"id": "chk-1", "posted": now - 20 * DAY, "amount": "-4.99", "description": "COFFEE ROASTERS #12",
         "payee": "Coffee Roasters", "memo": ""},
        {"id": "chk-2", "posted": now - 12 * DAY, "amount": "2500.00", "description": "PAYROLL ACME CORP",
         "payee": "", "memo": ""},
        {"id": "chk-3", "posted": now - 3 * DAY, "amount": "-63.45" if later else "-61.20",
         "description": "Grocer <b>Market</b>\tStreet", "payee": "Grocer", "memo": "weekly shop"},
        {"id": "chk-4", "posted": 0, "transacted_at": now - DAY, "amount": "-15.00", "description": "PENDING CARD",
         "payee": "Pending Shop", "memo": "", "pending": True},
        {"id": "chk-5", "posted": 0, "transacted_at": now - DAY, "amount": "-7.25", "description": "NOT YET POSTED",
         "payee": "Unposted Shop", "memo": ""},
    ]
    if later:
        checking.append({"id": "chk-6", "posted": now - 2 * DAY, "amount": "-8.00", "description": "CITY PARKING",
                         "payee": "City Parking", "memo": ""})
    savings = [
        {"id": "sav-1", "posted": now - 30 * DAY, "amount": "12345", "description": "Interest",
         "payee": "", "memo": ""},
    ]
    miles = [
        {"id": "mil-1", "posted": now - 5 * DAY, "amount": "500", "description": "Flight bonus", "payee": "", "memo": ""},
    ]
    def since(txns):
        return [t for t in txns if t.get("pending") or max(t["posted"], t.get("transacted_at", 0)) >= start]

    accounts = [
        {"id": "acct-chk", "name": "Everyday Checking", "conn_id": "conn-1", "currency": "USD",
         "balance": "1234.56", "balance-date": now - 3600, "transactions": since(checking)},
        {"id": "acct-sav", "name": "Yen Savings", "conn_id": "conn-1", "currency": "JPY",
         "balance": "123450", "balance-date": now - 3600, "transactions": since(savings)},
        {"id": "acct-mil", "name": "Flight Miles", "conn_id": "conn-1", "currency": "https://www.example.com/flight-miles",
         "balance": "15000", "balance-date": now - 3600, "transactions": since(miles)},
    ]
    answer = {"connections": [{"conn_id": "conn-1", "name": "Stand-in Bank"}], "accounts": accounts}
    if version2:
        answer["errlist"] = [{"code": "con.auth", "message": "Stand-in Bank asks you to sign in again soon."}]
    else:
        answer["errors"] = ["Stand-in Bank asks you to sign in again soon."]
    return answer


def readings_set(start, later):
    """The readings bank: codes in other letters and blanks, a pending flag as text, a reversing
    payee, and from the second download a same-day twin listed before the purchase it twins."""
    now = int(time.time())
    cart = {"posted": now - 2 * DAY, "amount": "-4.50", "description": "COFFEE CART", "payee": "Coffee Cart", "memo": ""}
    checking = [{"id": "c-101", **cart}] if later else []
    checking += [
        {"id": "c-100", **cart},
        {"id": "held-1", "posted": now - DAY, "amount": "-9.99", "description": "HELD SHOP", "payee": "Held Shop",
         "memo": "", "pending": "true"},
        {"id": "rev-1", "posted": now - 3 * DAY, "amount": "-3.00", "description": "KIOSK",
         "payee": "\u202eedirrevo LTR\u202c Kiosk", "memo": ""},
    ]
    savings = [{"id": "e-1", "posted": now - 4 * DAY, "amount": "50.00", "description": "Deposit", "payee": "", "memo": ""}]
    accounts = [
        {"id": "acct-rd-chk", "name": "Everyday", "conn_id": "conn-rd", "currency": " usd ", "balance": "100.00",
         "balance-date": now - 3600, "transactions": [t for t in checking if t["posted"] >= start]},
        {"id": "acct-rd-sav", "name": "Savings", "conn_id": "conn-rd", "currency": "eur", "balance": "50.00",
         "balance-date": now - 3600, "transactions": [t for t in savings if t["posted"] >= start]},
    ]
    return {"connections": [{"conn_id": "conn-rd", "name": "Readings Bank"}], "accounts": accounts, "errlist": []}


def points_set():
    now = int(time.time())
    points = {"id": "acct-pt", "name": "Rewards", "conn_id": "conn-pt", "currency": "points", "balance": "1500",
              "balance-date": now - 3600,
              "transactions": [{"id": "pt-1", "posted": now - DAY, "amount": "100", "description": "Bonus"}]}
    return {"connections": [{"conn_id": "conn-pt", "name": "Points Bank"}], "accounts": [points], "errlist": []}


OTHER_BANKS = {"readings", "points"}


SCENES = {
    "twins": ("Twin Bank", [("acc-1111", "Checking", "USD", [("tw-1", "10.00", "Deposit")]),
                            ("acc-2222", "Checking", "USD", [("tw-2", "20.00", "Deposit")])]),
    "everyday": ("Bank X", [("chk", "Everyday", "USD", [("ev-1", "-12.34", "Coffee House"), ("ev-2", "2500.00", "Payroll")])]),
    "yen": ("Bank X", [("sav", "Savings", "JPY", [("yen-1", "150000", "Deposit")])]),
    "everyday-tip": ("Bank X", [("chk", "Everyday", "USD", [("ev-1", "-12.99", "Coffee House"), ("ev-2", "2500.00", "Payroll")])]),
    "alpha": ("Alpha Bank", [("1", "Checking", "USD", [("t1", "100.00", "Deposit"), ("t2", "-10.00", "Fee")])]),
    "beta": ("Beta Bank", [("1", "Checking", "USD", [("t1", "-55.00", "Beta rent")])]),
    "number-checking": ("Number Bank", [("acc-1111", "Checking", "USD", [("1", "100.00", "Deposit"), ("2", "-10.00", "Fee")])]),
    "number-savings": ("Number Bank", [("acc-2222", "Savings", "USD", [("1", "500.00", "Transfer in")])]),
    "fee": ("Fee Bank", [("f-1", "Checking", "USD", [("1", "-5.00", "Monthly fee"), ("2", "-10.00", "Fee")])]),
    "alpha-second": ("Alpha Bank", [("1", "Checking", "USD", [("t1", "-40.00", "Fee")])]),
}
# Scenes that are another download of one connection; the others each have one of their own.
SCENE_CONNECTIONS = {"everyday-tip": "everyday", "number-checking": "number", "number-savings": "number"}


def scenes_set(scenes, version2):
    """Several scenes in one download ("alpha+beta"): their connections and accounts together."""
    answers = [scene_set(scene, version2) for scene in scenes]
    joined = {key: [] for key in answers[0] if key in ("connections", "accounts")}
    for answer in answers:
        for key in joined:
            joined[key] += [item for item in answer[key] if item not in joined[key]]
    return {**answers[0], **joined}


def scene_set(scene, version2):
    bank, listed = SCENES[scene]
    connection = "conn-" + SCENE_CONNECTIONS.get(scene, scene)
    now = int(time.time())
    accounts = []
    for account_id, name, currency, txns in listed:
        transactions = [{"id": i, "posted": now - 5 * DAY, "amount": amount, "payee": payee, "description": payee.upper()}
                        for i, amount, payee in txns]
        balance = sum(Decimal(amount) for _, amount, _ in txns)
        account = {"id": account_id, "name": name, "currency": currency, "balance": str(balance),
                   "balance-date": now - 3600, "transactions": transactions}
        if version2:
            account["conn_id"] = connection
        else:
            account["org"] = {"domain": bank.lower().replace(" ", "") + ".example", "name": bank}
        accounts.append(account)
    if version2:
        return {"errlist": [], "connections": [{"conn_id": connection, "name": bank}], "accounts": accounts}
    return {"errors": [], "accounts": accounts}


MANY_ACCOUNTS = 10_000


def many_set(count, version2):
    """Many Bank: `count` accounts of one connection, one entry each, the same in every download."""
    now = int(time.time())
    posted = now - now % DAY - 5 * DAY
    accounts = []
    for n in range(1, min(count, MANY_ACCOUNTS) + 1):
        entry = {"id": f"m-{n}", "posted": posted, "amount": f"-{n % 97 + 1}.{n % 100:02d}", "payee": f"Shop {n % 50}",
                 "description": f"SHOP {n % 50}"}
        account = {"id": f"many-{n}", "name": f"Account {n:05d}", "currency": "USD", "balance": entry["amount"],
                   "balance-date": now - 3600, "transactions": [entry]}
        if version2:
            account["conn_id"] = "conn-many"
        else:
            account["org"] = {"domain": "manybank.example", "name": "Many Bank"}
        accounts.append(account)
    answer = {"accounts": accounts}
    if version2:
        return {"errlist": [], "connections": [{"conn_id": "conn-many", "name": "Many Bank"}], **answer}
    return {"errors": [], **answer}


def trading_days(count):
    days, day = [], LAST_TRADING_DAY
    while len(days) < count:
        if day.weekday() < 5:
            days.append(day)
        day -= datetime.timedelta(days=1)
    return days


def quote_answer(query):
    key = query.get("apikey", "")
    if key.startswith("LIMIT"):
        return {"Information": LIMIT_NOTICE}
    if not key or key.startswith("BAD"):
        return {"Information": KEY_NOTICE}
    if key.startswith("GONE"):
        return {"Error Message": KEY_NOTICE}
    symbol, function = query.get("symbol", ""), query.get("function", "")
    price = QUOTE_PRICES.get(symbol)
    if function == "GLOBAL_QUOTE":
        written = "1e400" if symbol == "EXPO" else None if price is None else f"{price:.4f}"
        if written is None:
            return {"Global Quote": {}}
        return {"Global Quote": {"01. symbol": symbol, "05. price": written,
                                 "07. latest trading day": LAST_TRADING_DAY.isoformat()}}
    if function == "TIME_SERIES_DAILY" and price is not None:
        series = {}
        for n, day in enumerate(trading_days(100)):
            close = round(price * (1 - 0.001 * n), 4)
            series[day.isoformat()] = {"1. open": f"{close:.4f}", "4. close": f"{close:.4f}"}
        return {"Meta Data": {"2. Symbol": symbol}, "Time Series (Daily)": series}
    return {"Error Message": f"Invalid API call. Please retry or visit the documentation for {function}."}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ServiceStandIn/1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/json", extra=(), framing="length"):
        data = body if isinstance(body, bytes) else (json.dumps(body) if not isinstance(body, str) else body).encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in extra:
            self.send_header(name, value)
        if framing == "length":
            self.send_header("Content-Length", str(len(data)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.send_body(data)

    def send_body(self, data):
        """Writes the body; a client that went away (a time limit, a size cap) is no error here."""
        try:
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True

    def route(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        self.server.record(f"{self.command} {url.path}")
        path, method = url.path, self.command
        if path == "/echo":
            return self.answer(200, {"method": method, "path": self.path, "headers": list(self.headers.items())})
        if method == "POST" and path.startswith("/simplefin/claim/"):
            issued = self.server.bridge.claim(path[len("/simplefin/claim/"):])
            if issued is None:
                return self.answer(403, "Forbidden", "text/plain")
            user, password = issued
            return self.answer(200, f"https://{user}:{password}@127.0.0.1:{self.server.server_port}/simplefin/bridge",
                               "text/plain")
        if path == "/not-http":
            self.close_connection = True
            return self.send_body(query.get("first", "SSH-2.0-stand-in").encode() + b"\r\n\r\n")
        if method != "GET":
            return self.answer(405, "Method Not Allowed", "text/plain")
        if path == "/simplefin/bridge/info":
            return self.answer(200, {"versions": ["1.0", "2.0"]})
        if path == "/simplefin/bridge/accounts":
            authorization = self.headers.get("Authorization")
            bank = self.server.bridge.bank(authorization)
            if bank is None:
                return self.answer(403, "Forbidden", "text/plain")
            version2 = query.get("version") == "2"
            if query.get("accounts", "").isdigit():
                return self.answer(200, many_set(int(query["accounts"]), version2))
            scenes = query.get("scene", "").split("+")
            if all(scene in SCENES for scene in scenes):
                return self.answer(200, scenes_set(scenes, version2))
            start = int(query.get("start-date", "0"))
            later = self.server.bridge.downloaded_before(authorization)
            if bank == "readings":
                return self.answer(200, readings_set(start, later))
            if bank == "points":
                return self.answer(200, points_set())
            return self.answer(200, account_set(start, version2, later))
        if path == "/query":
            return self.answer(200, quote_answer(query))
        if path == "/big":
            size = int(query.get("bytes", "0"))
            return self.answer(200, b"x" * size, "text/plain", framing=query.get("framing", "length"))
        if path == "/big-header":
            return self.answer(200, "small body", "text/plain", extra=[("X-Filler", "x" * int(query.get("bytes", "0")))])
        if path == "/redirect":
            return self.answer(302, "moved to /echo", "text/plain", extra=[("Location", "/echo")])
        if path == "/latin1":
            return self.answer(200, "Café crème brûlée".encode("latin-1"), "text/plain; charset=iso-8859-1")
        if path == "/slow":
            seconds, body = float(query.get("seconds", "5")), b"slow answer"
            if query.get("stall") == "body":
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.flush()
            self.server.hold_slow(+1)
            time.sleep(seconds)
            # Let go before answering: a request that follows the answer finds none held.
            self.server.hold_slow(-1)
            if query.get("stall") == "body":
                return self.send_body(body)
            return self.answer(200, body, "text/plain")
        if path.startswith("/status/"):
            code = int(path[len("/status/"):])
            held = f"; slow requests held: {self.server.slow_held}" if "held" in query else ""
            return self.answer(code, f"status {code} from the stand-in{held}", "text/plain")
        return self.answer(404, "not found", "text/plain")

    do_GET = route
    do_POST = route


class StandIn(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, folder):
        super().__init__(("127.0.0.1", 0), Handler)
        self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.tls.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
        self.bridge = Bridge()
        self.log_path = os.path.join(folder, "requests.log")
        self.log_lock = threading.Lock()
        # How many /slow requests are being held now: told with each /status answer.
        self.slow_held = 0

    def hold_slow(self, change):
        with self.log_lock:
            self.slow_held += change

    def record(self, line):
        with self.log_lock, open(self.log_path, "a") as log:
            log.write(line + "\n")

    # The handshake runs on the connection's own thread, so one client that never completes it
    # holds up nobody else.
    def finish_request(self, request, client_address):
        try:
            request = self.tls.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        super().finish_request(request, client_address)


def serve_silent(listener, server):
    held = []
    while True:
        connection, _ = listener.accept()
        server.record("SILENT")
        held.append(connection)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: service_standin.py DIR")
    folder = os.path.abspath(sys.argv[1])
    os.makedirs(folder, exist_ok=True)
    make_certificates(folder)
    server = StandIn(folder)
    silent = socket.create_server(("127.0.0.1", 0))
    threading.Thread(target=serve_silent, args=(silent, server), daemon=True).start()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(json.dumps({"port": server.server_port, "silent_port": silent.getsockname()[1],
                      "ca": os.path.join(folder, "ca.pem")}), flush=True)
    try:
        sys.stdin.read()
    except KeyboardInterrupt:
        pass
    server.shutdown()


if __name__ == "__main__":
    main()
