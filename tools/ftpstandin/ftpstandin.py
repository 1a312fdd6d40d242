#!/usr/bin/python3
"""FTP stand-in for the update server, for the tests and ./run.sh.

    ftpstandin.py --root DIR --user NAME --password SECRET [--port N]
                  [--tls-dir DIR [--require-tls] [--tls-fault F]] [--command-log FILE]
                  [faults...]

Serves DIR read-only on 127.0.0.1 to one user and prints the port it listens on
as the first line of its output (--port 0, the default, takes any free port).
Runs until it is terminated.

TLS:
  --tls-dir DIR        offer explicit TLS (AUTH TLS, PBSZ, PROT P) on the control
                       and data connections. DIR keeps a certificate authority made
                       on the first start (ca.pem, and ca-key.pem readable by the
                       owner alone); at every start it issues the server a
                       certificate for 127.0.0.1, ::1, localhost and the machine's name, valid a day
  --require-tls        refuse USER and PASS before AUTH TLS and any transfer
                       before PROT P
  --tls-fault F        serve a certificate a client must refuse: "expired",
                       "wrong-host" (issued for wrong-host.invalid) or "other-ca"
                       (issued by an authority written nowhere)
  --command-log FILE   append one line per command received: its verb and
                       whether the control connection was encrypted ("USER tls",
                       "PASS plain"), never its argument

Faults, each switch repeatable where it names a file:
  --fail-login         refuse every login (530)
  --drop NAME          send half of file NAME, then break the transfer off (426)
  --stall NAME         send half of file NAME, then send nothing more
  --vanish NAME        list NAME but answer its download with 550, as if it went
  --longer NAME        send file NAME followed by 1 MiB more than it holds, then
                       report the transfer complete (226), as a lying server would
  --shorter NAME       send the first half of file NAME, then report the transfer
                       complete (226)
  --extra-entry NAME[=SIZE]
                       list a made-up file entry NAME (percent-encoded bytes, so
                       that names such as "..%2Fx" or "a%01b" can be given), with
                       SIZE as its listed size (any size, e.g. beyond the disk);
                       downloading it gives a few bytes
  --no-mlsd            answer MLSD as an unknown command (clients fall back to LIST)
  --stall-listing      never answer a folder listing (MLSD, LIST, NLST)
  --name-encoding ENC  send and read file names in code page ENC (e.g. gbk)
                       instead of UTF-8, as a server on a Chinese system would
"""
import argparse
import datetime
import io
import ipaddress
import logging
import os
import signal
import socket
import sys
import time
import urllib.parse

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FileProducer, FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

try:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
    from OpenSSL import SSL, crypto
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID
except ImportError:  # python3-openssl missing: plain FTP only
    TLS_FTPHandler = None

EXTRA_CONTENT = b"made-up entry\n"
LONGER_EXTRA = 1024 * 1024


class ShapedFile:
    """Reads like the file, but shaped by a fault: "drop" breaks off after half,
    "stall" sends nothing more after half, "shorter" ends after half and
    "longer" goes on past the end with 1 MiB of extra bytes. It has no
    fileno(), so the server sends it through its producer, not sendfile."""

    def __init__(self, path, mode):
        self._file = open(path, "rb")
        size = os.path.getsize(path)
        self._half = max(1, size // 2)
        self._extra = LONGER_EXTRA if mode == "longer" else 0
        self._mode = mode
        self.name = path
        self.closed = False

    def read(self, size=-1):
        if self._mode == "longer":
            data = self._file.read(size)
            if data or self._extra == 0:
                return data
            n = self._extra if size < 0 else min(size, self._extra)
            self._extra -= n
            return b"\x5a" * n
        left = self._half - self._file.tell()
        if left > 0:
            return self._file.read(left if size < 0 else min(size, left))
        if self._mode == "shorter":
            return b""
        if self._mode == "drop":
            raise OSError("transfer dropped by the stand-in")
        # Stall: this connection has a thread of its own, so only it waits.
        while True:
            time.sleep(0.1)

    def seek(self, *args):
        return self._file.seek(*args)

    def tell(self):
        return self._file.tell()

    def close(self):
        self.closed = True
        self._file.close()


def _name(common):
    return x509.Name([x509.NameAttribute(NameOID.ORGANIZATION_NAME, "ftpstandin"),
                      x509.NameAttribute(NameOID.COMMON_NAME, common)])


def _issue(key, common, subject_key, issuer_name, issuer_key, not_before, not_after, authority, names):
    b = (x509.CertificateBuilder()
         .subject_name(_name(common)).issuer_name(issuer_name)
         .public_key(subject_key).serial_number(x509.random_serial_number())
         .not_valid_before(not_before).not_valid_after(not_after)
         .add_extension(x509.SubjectKeyIdentifier.from_public_key(subject_key), critical=False))
    if authority:
        b = (b.add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
             .add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False, False),
                            critical=True))
    else:
        b = (b.add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
             .add_extension(x509.KeyUsage(True, False, False, False, False, False, False, False, False),
                            critical=True)
             .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
             .add_extension(x509.SubjectAlternativeName(names), critical=False))
    return b.sign(issuer_key, hashes.SHA256())


def _authority(folder, now):
    """The authority of the folder, made on the first start."""
    os.makedirs(folder, mode=0o700, exist_ok=True)
    cert_path = os.path.join(folder, "ca.pem")
    key_path = os.path.join(folder, "ca-key.pem")
    try:
        with open(key_path, "rb") as f:
            key = serialization.load_pem_private_key(f.read(), None)
        with open(cert_path, "rb") as f:
            cert = x509.load_pem_x509_certificate(f.read())
        return cert, key
    except (OSError, ValueError):
        pass
    key = ec.generate_private_key(ec.SECP256R1())
    cert = _issue(key, "FTP stand-in authority", key.public_key(), _name("FTP stand-in authority"), key,
                  now - datetime.timedelta(days=1), now + datetime.timedelta(days=3650), True, None)
    for path in (key_path, cert_path):
        if os.path.exists(path):
            os.remove(path)
    # The key is made readable by the owner alone before a byte goes in.
    fd = os.open(key_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    with open(cert_path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    return cert, key


def tls_context(folder, fault):
    now = datetime.datetime.now(datetime.timezone.utc)
    ca_cert, ca_key = _authority(folder, now)
    if fault == "other-ca":
        ca_key = ec.generate_private_key(ec.SECP256R1())
        ca_cert = _issue(ca_key, "Unknown authority", ca_key.public_key(), _name("Unknown authority"), ca_key,
                         now - datetime.timedelta(days=1), now + datetime.timedelta(days=3650), True, None)
    key = ec.generate_private_key(ec.SECP256R1())
    if fault == "wrong-host":
        names = [x509.DNSName("wrong-host.invalid")]
    else:
        # The machine's own name too: a client reaches the stand-in by it
        # through a proxy (no proxy is asked for a loopback address).
        names = [x509.IPAddress(ipaddress.ip_address("127.0.0.1")), x509.IPAddress(ipaddress.ip_address("::1")),
                 x509.DNSName("localhost"), x509.DNSName(socket.gethostname())]
    if fault == "expired":
        start, end = now - datetime.timedelta(days=30), now - datetime.timedelta(days=1)
    else:
        start, end = now - datetime.timedelta(hours=1), now + datetime.timedelta(days=1)
    cert = _issue(key, "wrong-host.invalid" if fault == "wrong-host" else "127.0.0.1", key.public_key(),
                  ca_cert.subject, ca_key, start, end, False, names)
    ctx = SSL.Context(SSL.TLS_METHOD)
    ctx.set_min_proto_version(SSL.TLS1_2_VERSION)
    ctx.set_options(SSL.OP_NO_COMPRESSION)
    ctx.use_certificate(crypto.X509.from_cryptography(cert))
    ctx.use_privatekey(crypto.PKey.from_cryptography_key(key))
    return ctx


def make_handler(opts):
    # "NAME[=SIZE]": a raw "=" in a name is given as %3D.
    extra_sizes = {}
    for e in opts.extra_entry:
        name, _, size = e.partition("=")
        extra_sizes[urllib.parse.unquote_to_bytes(name)] = int(size) if size else len(EXTRA_CONTENT)
    extra = list(extra_sizes)
    extra_tails = {e.rsplit(b"/", 1)[-1] for e in extra if e.rsplit(b"/", 1)[-1] not in (b"", b".", b"..")}
    encoding = opts.name_encoding

    def wire(line_bytes):
        # Listing lines are made in UTF-8; a server on another code page sends them in its own.
        if encoding == "utf8":
            return line_bytes
        return line_bytes.decode("utf8", "surrogateescape").encode(encoding, "surrogateescape")

    class StandInFS(AbstractedFS):
        def format_list(self, basedir, listing, ignore_err=True):
            for line in super().format_list(basedir, listing, ignore_err):
                yield wire(line)
            for name in extra:
                yield (b"-rw-r--r--   1 owner    group    %8d Jan 01 00:00 " % extra_sizes[name]) + name + b"\r\n"

        def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
            for line in super().format_mlsx(basedir, listing, perms, facts, ignore_err):
                yield wire(line)
            for name in extra:
                yield (b"type=file;size=%d;perm=r; " % extra_sizes[name]) + name + b"\r\n"

    base = FTPHandler
    if opts.tls_dir:
        base = TLS_FTPHandler
        base.ssl_context = tls_context(opts.tls_dir, opts.tls_fault)
        base.tls_control_required = opts.require_tls
        base.tls_data_required = opts.require_tls

        class StandInDTP(TLS_DTPHandler):
            """curl starts a protected data connection's handshake as soon as it
            has connected, before the transfer command; pyftpdlib's handler
            would take that early ClientHello for a disconnect."""

            def readable(self):
                if self._ssl_accepting:
                    return True
                if self._ssl_established and not self._initialized and not self.receive:
                    return False
                return super().readable()

        base.dtp_handler = StandInDTP

    class StandInHandler(base):
        abstracted_fs = StandInFS
        auth_failed_timeout = 0
        use_sendfile = True
        if opts.no_mlsd:
            proto_cmds = {k: v for k, v in base.proto_cmds.items() if k != "MLSD"}

        def log_command(self, cmd):
            if not opts.command_log:
                return
            secure = TLS_FTPHandler is not None and isinstance(self.socket, SSL.Connection)
            with open(opts.command_log, "a") as f:
                f.write("%s %s\n" % (cmd, "tls" if secure else "plain"))

        def decode(self, data):
            if encoding == "utf8":
                return data.decode("utf8", "surrogateescape")
            return data.decode(encoding, "surrogateescape")

        def pre_process_command(self, line, cmd, arg):
            self.log_command(cmd)
            if opts.stall_listing and cmd in ("MLSD", "LIST", "NLST") and self.authenticated:
                return  # no reply at all; the client waits
            if cmd in ("RETR", "SIZE") and self.authenticated:
                raw = arg.encode(encoding, "surrogateescape")
                # A client that follows a made-up name such as "../x" asks for
                # "x" in another folder; it gets the content too, so that what
                # it writes shows.
                real = os.path.isfile(self.fs.ftp2fs(arg))
                if not real and (raw in extra or raw.rsplit(b"/", 1)[-1] in extra_tails):
                    if cmd == "SIZE":
                        self.respond("213 %d" % len(EXTRA_CONTENT))
                        return
                    producer = FileProducer(io.BytesIO(EXTRA_CONTENT), self._current_type)
                    self.push_dtp_data(producer, isproducer=True, cmd="RETR")
                    return
            return super().pre_process_command(line, cmd, arg)

        def ftp_RETR(self, file):
            name = os.path.basename(file)
            if name in opts.vanish:
                self.respond("550 No such file or directory.")
                return None
            mode = next((m for m in ("drop", "stall", "longer", "shorter") if name in getattr(opts, m)), None)
            if mode is None:
                return super().ftp_RETR(file)
            try:
                fd = ShapedFile(file, mode)
            except OSError as err:
                self.respond("550 %s." % err.strerror)
                return None
            producer = FileProducer(fd, self._current_type)
            self.push_dtp_data(producer, isproducer=True, file=fd, cmd="RETR")
            return file

    class StandInAuthorizer(DummyAuthorizer):
        def validate_authentication(self, username, password, handler):
            if opts.fail_login:
                raise AuthenticationFailed("Login refused.")
            super().validate_authentication(username, password, handler)

    authorizer = StandInAuthorizer()
    authorizer.add_user(opts.user, opts.password, opts.root, perm="elr")
    StandInHandler.authorizer = authorizer
    return StandInHandler


def main():
    p = argparse.ArgumentParser(description="FTP stand-in for the update server")
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", default="")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--fail-login", action="store_true")
    p.add_argument("--drop", action="append", default=[])
    p.add_argument("--stall", action="append", default=[])
    p.add_argument("--vanish", action="append", default=[])
    p.add_argument("--longer", action="append", default=[])
    p.add_argument("--shorter", action="append", default=[])
    p.add_argument("--extra-entry", action="append", default=[])
    p.add_argument("--no-mlsd", action="store_true")
    p.add_argument("--stall-listing", action="store_true")
    p.add_argument("--name-encoding", default="utf8")
    p.add_argument("--tls-dir")
    p.add_argument("--require-tls", action="store_true")
    p.add_argument("--tls-fault", choices=("none", "expired", "wrong-host", "other-ca"), default="none")
    p.add_argument("--command-log")
    opts = p.parse_args()
    if opts.tls_dir and TLS_FTPHandler is None:
        p.error("--tls-dir needs python3-openssl")

    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    logging.getLogger("pyftpdlib").setLevel(logging.WARNING)
    server = ThreadedFTPServer(("127.0.0.1", opts.port), make_handler(opts))
    # Ends at once when told to, stalled transfers and all.
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    print(server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
