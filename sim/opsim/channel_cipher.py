"""Channel keys and ciphers, the server side of the client's channel cipher.

The framed-TCP session key is derived from the handshake's identity texts, so
client and server build the same key without sending it. Payloads are
AES-256-ECB with PKCS#7 padding under the 32 ASCII characters of that key.
The behaviour-analysis channel uses a SHA-256 key and AES-256-GCM messages laid
out as nonce (12) + cipher text + tag (16).
"""

import hashlib
import os

from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

SESSION_KEY_LENGTH = 32
TIMES_LENGTH = 14
GCM_NONCE_LENGTH = 12
GCM_TAG_LENGTH = 16


class KeyInputError(ValueError):
    """Inputs a key cannot be derived from (the client answers code 6)."""


class CipherError(ValueError):
    """A payload that does not decrypt."""


def _swap_ends(text, count):
    """Swaps the first `count` characters with the last `count` ones."""
    if count == 0:
        return text
    return text[-count:] + text[count:-count] + text[:count]


def _check_times(times):
    if len(times) != TIMES_LENGTH:
        raise KeyInputError("times must be %d characters" % TIMES_LENGTH)
    if not times[-1].isdigit() or not times[-1].isascii():
        raise KeyInputError("times must end in a decimal digit")
    return int(times[-1])


def make_session_key(pid: str, ver: str, os_text: str, times: str, app: str) -> str:
    """The 32-character session key of a framed-TCP connection."""
    if not pid or not ver or not os_text or not app:
        raise KeyInputError("an identity text is empty")
    digit = _check_times(times)
    joined = "@".join((pid, ver, os_text, times, app))
    digest = hashlib.md5(joined.encode("utf-8")).hexdigest()
    return _swap_ends(digest, digit)


def make_behavior_key(mem: str, pid: str, app: str, vc: str, hid: str, times: str) -> bytes:
    """The 32-byte key of the behaviour-analysis channel."""
    if not mem or not pid or not app or not vc or not hid:
        raise KeyInputError("an identity text is empty")
    digit = _check_times(times)
    joined = "#".join((mem, pid, app, vc, hid, times))
    return hashlib.sha256(_swap_ends(joined, digit).encode("utf-8")).digest()


def _ecb(key):
    if len(key) != SESSION_KEY_LENGTH:
        raise CipherError("key must be %d bytes" % SESSION_KEY_LENGTH)
    return Cipher(algorithms.AES(key), modes.ECB())


def _key_bytes(key):
    return key.encode("ascii") if isinstance(key, str) else bytes(key)


def aes_ecb_encrypt(key, plain: bytes) -> bytes:
    """AES-256-ECB with PKCS#7 padding; an empty input is refused as the
    client's helper refuses it."""
    if not plain:
        raise CipherError("empty input")
    padder = padding.PKCS7(128).padder()
    padded = padder.update(plain) + padder.finalize()
    encryptor = _ecb(_key_bytes(key)).encryptor()
    return encryptor.update(padded) + encryptor.finalize()


def aes_ecb_decrypt(key, data: bytes) -> bytes:
    """Strict decryption: a length that is not whole blocks or bad padding
    (a wrong key, for instance) raises CipherError."""
    if not data or len(data) % 16:
        raise CipherError("cipher text must be a non-empty multiple of 16 bytes")
    decryptor = _ecb(_key_bytes(key)).decryptor()
    padded = decryptor.update(data) + decryptor.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    try:
        return unpadder.update(padded) + unpadder.finalize()
    except ValueError as error:
        raise CipherError("bad padding") from error


def aes_gcm_encrypt(key: bytes, plain: bytes, nonce: bytes = None) -> bytes:
    if len(key) != 32:
        raise CipherError("Key length must be 32 bytes for AES-256")
    nonce = nonce if nonce is not None else os.urandom(GCM_NONCE_LENGTH)
    return nonce + AESGCM(key).encrypt(nonce, plain, None)


def aes_gcm_decrypt(key: bytes, message: bytes) -> bytes:
    if len(key) != 32:
        raise CipherError("Key length must be 32 bytes for AES-256")
    if len(message) < GCM_NONCE_LENGTH + GCM_TAG_LENGTH:
        raise CipherError("Ciphertext too short")
    nonce, body = message[:GCM_NONCE_LENGTH], message[GCM_NONCE_LENGTH:]
    try:
        return AESGCM(key).decrypt(nonce, body, None)
    except InvalidTag as error:
        raise CipherError("Final decryption step failed") from error
