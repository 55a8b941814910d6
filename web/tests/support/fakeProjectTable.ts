/**
 * An in-memory `projects` table for tests of opening and saving: conditional updates on
 * `version` (counted by the table, as the database's trigger does), owners, teams and collaborator counts, rows the caller may read but no longer write,
 * and a gate to hold an update in flight.
 */
import type { ProjectRow, ProjectRowWrite, ProjectTable, RowHead } from '../../studio/persistence/projectTable';

export class FakeProjectTable implements ProjectTable {
  readonly rows = new Map<string, ProjectRow>();
  readonly collaborators = new Map<string, number>();
  /** Rows the caller may read but not write (as after losing edit rights). */
  readonly readOnly = new Set<string>();
  readonly calls: string[] = [];
  /** The next call of any kind throws this. */
  failNext: Error | null = null;
  /** While set, updates wait for it. */
  updateGate: Promise<void> | null = null;
  private nextId = 1;

  constructor(private readonly now: () => string = () => new Date().toISOString()) {}

  /** Puts a row in place as another client would have written it. */
  put(row: ProjectRow): ProjectRow {
    const full: ProjectRow = { version: 1, team_id: null, created_at: this.now(), updated_at: this.now(), ...row };
    this.rows.set(String(full.id), full);
    return full;
  }

  private check(call: string): void {
    this.calls.push(call);
    const failure = this.failNext;
    this.failNext = null;
    if (failure) throw failure;
  }

  private headOfRow(row: ProjectRow | undefined): RowHead | null {
    if (!row) return null;
    return {
      id: String(row.id),
      version: row.version as number,
      user_id: (row.user_id as string | undefined) ?? null,
      team_id: (row.team_id as string | null | undefined) ?? null,
      created_at: row.created_at as string,
      updated_at: row.updated_at as string,
    };
  }

  async read(id: string) {
    this.check('read');
    const row = this.rows.get(id);
    return row ? structuredClone(row) : null;
  }

  async insert(row: ProjectRowWrite & { user_id: string; team_id: string | null }) {
    this.check('insert');
    const id = `00000000-0000-4000-8000-${String(this.nextId++).padStart(12, '0')}`;
    return this.headOfRow(this.put({ ...structuredClone(row), id, version: 1, updated_at: this.now() })) as RowHead;
  }

  async updateIfVersion(id: string, expectedVersion: number, row: ProjectRowWrite) {
    this.check(`update@${expectedVersion}`);
    if (this.updateGate) await this.updateGate;
    const stored = this.rows.get(id);
    if (!stored || this.readOnly.has(id) || stored.version !== expectedVersion) return null;
    // As the database's trigger does: the stored version counts up, whatever the client sent.
    const next = {
      ...stored,
      ...structuredClone(row),
      version: (stored.version as number) + 1,
      updated_at: this.now(),
    };
    this.rows.set(id, next);
    return this.headOfRow(next);
  }

  async head(id: string) {
    this.check('head');
    return this.headOfRow(this.rows.get(id));
  }

  async collaboratorCount(id: string) {
    this.check('collaborators');
    return this.collaborators.get(id) ?? 0;
  }
}
