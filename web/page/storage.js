// The book in the browser's storage: whether the browser keeps it (asked once the book is first
// saved), and the Web Lock by which one page of the site holds it at a time.
import { BookLock } from "./boundary.js";
import { say, saying } from "./bar.js";

const LOCK_NAME = "tesorivo-libro-dei-conti";
const MESSAGES = {
  busy:
    "Il libro dei conti è già aperto in un'altra scheda o finestra di questo sito. " +
    "Chiudi quella: il programma partirà qui da solo.",
  kept: "Il browser conserva il libro dei conti: non lo cancella da sé quando gli manca spazio.",
  mayDrop:
    "Il browser può cancellare da sé il libro dei conti quando gli manca spazio: esportalo ogni tanto " +
    "per tenerne una copia.",
  inMemory: "Il libro dei conti è soltanto nella memoria di questa pagina: chiudendola si perde. Esportalo per tenerlo.",
};
export const BUSY = MESSAGES.busy;
export const TAKEN =
  "L'altra scheda ha chiuso il libro dei conti: ora è aperto in questa, e il programma parte qui.";

export class Storage {
  constructor(state) {
    this.state = state;
    this.keptNote = document.getElementById("kept");
    this.persistAsked = false;
    this.bookHeld = false;
  }

  // Two pages of the same site never hold the book at once: the second waits for the first to close,
  // and says so at once (whileBusy(words) shows it beyond the bar). True once the book is held after
  // such a wait.
  takeBook(whileBusy) {
    return new Promise((granted) => {
      if (!navigator.locks) {
        granted(false);
        return;
      }
      let waited = false;
      const hold = () => {
        this.bookHeld = true;
        granted(waited);
        return new Promise(() => {}); // kept while the page lives
      };
      navigator.locks.request(LOCK_NAME, { ifAvailable: true }, (lock) => {
        if (lock) return hold();
        waited = true;
        this.state.phase = "busy";
        say(MESSAGES.busy, true);
        whileBusy(MESSAGES.busy);
        navigator.locks.request(LOCK_NAME, hold);
        return undefined;
      });
    });
  }

  // What the program's drive asks of its claim.
  get bookLock() {
    if (!navigator.locks) return BookLock.noLocks;
    return this.bookHeld ? BookLock.held : BookLock.heldByOther;
  }

  showKept(kept) {
    this.keptNote.textContent =
      this.state.store === "memory" ? MESSAGES.inMemory : kept ? MESSAGES.kept : MESSAGES.mayDrop;
  }

  // The book reached the browser's storage: the first time, the browser is asked to keep it.
  async bookSaved() {
    if (this.persistAsked || this.state.store !== "kept") return;
    this.persistAsked = true;
    if (!navigator.storage || !navigator.storage.persist) return;
    let kept = false;
    try {
      kept = await navigator.storage.persisted();
      if (!kept) {
        this.state.persistAsks++;
        kept = await navigator.storage.persist();
      }
    } catch {
      kept = false;
    }
    this.showKept(kept);
    if (!saying()) say(kept ? MESSAGES.kept : MESSAGES.mayDrop);
  }

  async showKeptNow() {
    let kept = false;
    try {
      kept = Boolean(navigator.storage && navigator.storage.persisted && (await navigator.storage.persisted()));
    } catch {
      kept = false;
    }
    this.showKept(kept);
  }
}
